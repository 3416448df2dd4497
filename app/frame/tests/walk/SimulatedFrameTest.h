#pragma once
// The walks' shared fixture lives with the frame's test support, so that the
// walks of the windows above the frame use it too.
#include "app/frame/testsupport/SimulatedFrameTest.h"
