#pragma once
// The decoded request the simulated ECU answers (the protocol layer's record).
#include "ecu/comms/RequestDecoder.h"

using SimRequest = vellora::comms::DecodedRequest;
