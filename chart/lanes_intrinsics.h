#pragma once
// The vector intrinsics the lanes' files are written in: the CPU's own, or, where the build
// defines CAMVIEW_PORTABLE_LANES (a test build that checks the lanes on any x86-64), their
// portable implementation under the same names. That build also leaves out the files'
// target regions, so that nothing in it needs the CPU the lanes are for.
#if defined(CAMVIEW_PORTABLE_LANES)
#include "portable_lanes.h"  // the test build's own, beside its sources
#else
#include <immintrin.h>
#endif
