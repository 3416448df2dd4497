#pragma once
// The data-list uploader of the XCP master is the one the comms engine's
// live data uses: it lives with the comms engine, below this layer.
#include "ecu/comms/DataListUploader.h"
