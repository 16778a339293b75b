// A view file that reaches up into the chart: the layer check must refuse it.
#include "chart/plot.h"
