#pragma once
// What start-up provides to the ECU side: the ECU services record filled
// from the settings store, each entry with its own setting and default:
// the comms switches ("port/hotplug", "port/high_baud",
// "port/high_baud_on_com", "port/comms_throttling"), the engine history log
// key ("ehl/cipher_key"), the definition archives' default key
// ("ecudef/default_key"), and the external flash library's folder (the
// seed-and-key folder, "xcp/seed_and_key_folder"). The identity filters of
// file names also list the blank-padded forms of older definitions; A2L
// files are told by the identity an import of them gives. Each
// setting applied writes an Info line "Startup: <name>". Main thread.
#include "ecu/services/EcuServices.h"

#include <memory>

namespace korr {
class ISettings;
}

namespace txcore {

std::shared_ptr<vellora::EcuServices> makeEcuServices(const korr::ISettings& settings);

} // namespace txcore
