#pragma once
// A view header that reaches up into the chart: the layer check must refuse it.
#include "chart/scene.h"
