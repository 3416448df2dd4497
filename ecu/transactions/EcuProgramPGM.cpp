#include "ecu/transactions/EcuProgramPGM.h"

#include "core/foundation/streams/Stream.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/firmware/FirmwareIdentity.h"
#include "ecu/transactions/Ecu.h"

namespace vellora {

EcuProgramPGM::EcuProgramPGM(const korr::String& path)
    : EcuTransaction(korr::translate("Program ECU Firmware")), firmwarePath(path)
{}

bool EcuProgramPGM::run()
{
    connectRequestSignals();
    EcuIdentity identity;
    try {
        // Only the main-processor reader reports a file it cannot open; a
        // package or an image that cannot be opened is reported the same way.
        {
            korr::TFileStream probe(firmwarePath, korr::TFileStream::ModeRead |
                                                      korr::TFileStream::ModeShare |
                                                      korr::TFileStream::ModeOpenRead);
        }
        readFirmwareIdentity(firmwarePath, identity);
    } catch (const korr::Exception& e) {
        log(korr::String(korr::translate("Failed to ready ECU identity from firmware file: ")) +
                e.message(),
            CommsMsgError);
        complete(kFileAccess);
        return false;
    }
    connectGuarded(*requestSignals().completed, [this](EcuError code) { complete(code); });
    restartClock();
    log(korr::translate("Programming ECU..."), CommsMsgInfo);
    Ecu* e = ecu();
    // Without a protocol layer this throws "Comms protocol layer not
    // created", which ends the transaction with 14.
    const RequestId id = e ? e->commsApi().uploadFirmwareFile(firmwarePath, identity) : 0;
    attachRequestSignals(id);
    if (id == 0) {
        complete(ecuerror::kRequestNotCreated);
        return false;
    }
    return true;
}

} // namespace vellora
