#pragma once
// vellora::EcuProgramPGM ("Program ECU Firmware") programs a firmware image
// (a PGM package or an image for the external flash library) into a
// connected ECU reached through the XCP engine: it reads the identity the
// file names and hands the file and that identity to the engine's firmware
// upload, which does the programming on the engine's threads and reports
// progress and messages on the request signals. The transaction completes
// with the request's code (no message of its own).
//
// A file that cannot be opened or read for its identity completes it with 58
// and "Failed to ready ECU identity from firmware file: " and the reason;
// without a protocol layer it completes with 14, and with 15 when the engine
// queued nothing. Main thread only (see vellora::EcuTransaction).
#include "core/foundation/base/String.h"
#include "ecu/transactions/EcuTransaction.h"

namespace vellora {

class EcuProgramPGM : public EcuTransaction
{
public:
    // "File access": the firmware file could not be read.
    static constexpr EcuError kFileAccess = 58;

    explicit EcuProgramPGM(const korr::String& firmwarePath);

    bool run() override;

    korr::String firmwarePath;
};

} // namespace vellora
