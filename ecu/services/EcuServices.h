#pragma once
// vellora::EcuServices: what start-up provides to the ECU side, as one record
// that the objects needing it are handed when they are made (the ECU and its
// comms API, which passes it to every engine it makes). Every entry starts at
// the value a program without settings uses; start-up fills the record from
// the settings before it makes the ECU.
//
// The record is filled on one thread and then shared read-only
// (EcuServicesPtr): the comms engines read it on their threads.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/CalibrationFactory.h"
#include "ecu/services/DefinitionOffer.h"
#include "ecu/services/PortOptions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vellora {

class Vdf;

// The product, version and vendor texts a calibration file records of the
// program that wrote it.
struct CalibrationWriterStrings
{
    korr::String product;
    korr::String version;
    korr::String vendor;
};

// The material of a definition archive key (AES-256), and keys by id.
using EcuDefKey = std::array<std::uint8_t, 32>;
using EcuDefKeys = std::map<std::uint32_t, EcuDefKey>;

struct EcuServices
{
    // ---- Definitions ----
    // The installed definition for ECU identities (main thread); none: no
    // definition is installed.
    DefinitionLookup findDefinition;
    // An empty calibration for a definition; none: no calibration is made.
    CalibrationFactory makeCalibration;
    // Whether the identity filters of file names (wildcardFilterFor) list
    // the blank-padded names and versions of older definitions.
    bool identityFilterPadding = false;

    // ---- Definition files ----
    // The folder the ECU-definition subsystem keeps below the user's data
    // folders: the process-wide maker folder name when the record is made.
    korr::String definitionMakerName = vellora::definitionMakerName();
    // The extension (without the dot) of the edition's definition archives,
    // besides the fixed ones.
    korr::String definitionArchiveExtension{"ecudef"};
    // Reads the identities an A2L file declares (false: none); none: A2L
    // files declare no identity.
    std::function<bool(const korr::String& path, EcuIdentityList& out)> readA2lIdentities;

    // ---- Files ----
    // The running program's strings, written into every calibration file.
    CalibrationWriterStrings programStrings{korr::String("TXv4"), korr::String("4.0.0.0"),
                                            korr::String("KORR")};
    // The key engine history log files are enciphered with; empty: the
    // engine history log's built-in key.
    std::string engineHistoryLogKey;
    // Definition archive keys by id, in place of or beside the archive's
    // built-in default key (id 1); empty: the built-in key alone.
    EcuDefKeys definitionArchiveKeys;

    // ---- Connecting ----
    // The unit-commissioning check: a connect fails with 53 ("Unit Not
    // Commissioned") when the unit's serial number is blank.
    bool unitCommissioningCheck = false;

    // ---- Comms ----
    // The comms switches and the permitted baud rates.
    PortOptions portOptions;
    // The folder trusted for the external flash library (the seed-and-key
    // folder of the setting "xcp/seed_and_key_folder"); empty: the default
    // seed-and-key folder.
    korr::String flashLibraryFolder;

    // A shared record of the defaults, for objects made without one.
    static const std::shared_ptr<const EcuServices>& defaults();
};

using EcuServicesPtr = std::shared_ptr<const EcuServices>;

// The installed definition for the identities through the record's lookup;
// null without a lookup or without a match. The lookup's exceptions pass
// through.
std::shared_ptr<Vdf> findInstalledDefinition(const EcuServices& services,
                                             const EcuIdentityList& identities);
std::shared_ptr<Vdf> loadVdfForIdentity(const EcuServices& services, const EcuIdentity& identity);
// Makes `hook` the record's definition lookup (start-up installs the
// application's lookup this way before it shares the record).
void setVdfLookupHook(EcuServices& services, DefinitionLookup hook);

// The record, or the shared defaults when there is none.
inline const EcuServicesPtr& servicesOrDefaults(const EcuServicesPtr& services)
{
    return services ? services : EcuServices::defaults();
}

} // namespace vellora
