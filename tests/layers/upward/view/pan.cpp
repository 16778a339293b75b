// A view file that reaches up into the chart in angle brackets: the layer check must refuse it.
#include <chart/plot.h>
