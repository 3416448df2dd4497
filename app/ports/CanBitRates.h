#pragma once
// The CAN bit-rate tables moved to the ports library below.
#include "core/ports/CanBitRates.h"
