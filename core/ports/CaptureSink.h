#pragma once
// Where a port's capture monitor delivers its records: the comms capture's
// record sink (korr::qcap::Logger in the program). Each record has a time
// stamp, a type (1 data sent, 2 data received, 3 information, 7 failed send,
// 8 failed receive), a data kind, an optional 32-bit extra value and a
// payload given as a list of chunks.
#include "core/runtime/capture/CommsCapture.h"

namespace korr {

using CaptureSink = qcap::Sink;
using CaptureRecordInfo = qcap::RecordInfo;
using CaptureChunk = qcap::Chunk;

} // namespace korr
