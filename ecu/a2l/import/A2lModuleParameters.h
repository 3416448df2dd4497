#pragma once
// vellora::A2lModuleParameters: what the A2L import takes from a MODULE
// besides its objects: the XCP settings of the module's IF_DATA "XCP" (the
// protocol-layer timeouts T1 to T7, 500 each when absent, the seed-and-key
// library names and the CAN, TCP and UDP transport records; a later "XCP"
// block overwrites an earlier one), and from MOD_PAR the calibration offset,
// the memory segments as regions (with their XCP segment, checksum, address
// mapping and pages) and the system constants (the "SYSTEM_CONSTANTS" string
// list of name/value pairs; a name given again takes the new value).
//
// A number that does not fit its field raises A2L::bad_numeric_cast; a word
// outside its table, a missing item or an item of another kind leaves the
// default. Single-threaded.
#include "core/foundation/base/String.h"

#include <set>
#include <string>

namespace A2L {
class DynamicBlock;
class MEMORY_SEGMENT;
class MODULE;
} // namespace A2L

namespace vellora {

class Vdf;

class A2lModuleParameters
{
public:
    struct Settings
    {
        // MEMORY_SEGMENTs become regions.
        bool importMemorySegments = true;
        // Segments whose regions are never part of the calibration.
        std::set<std::string> excludedSegments;
        // The folder kept with the seed-and-key library names.
        korr::String seedAndKeyFolder;
    };

    A2lModuleParameters(Vdf& definition, Settings settings);
    A2lModuleParameters(const A2lModuleParameters&) = delete;
    A2lModuleParameters& operator=(const A2lModuleParameters&) = delete;

    void readXcpIfData(const A2L::MODULE& module);
    // The SEED_AND_KEY_EXTERNAL_FUNCTION names of PROTOCOL_LAYER, in file
    // order; none leaves the definition's list as it was.
    void readSeedAndKey(const A2L::DynamicBlock& protocolLayer);
    void readModPar(const A2L::MODULE& module);
    // A region of the segment, when memory segments are imported.
    void importMemorySegment(const A2L::MEMORY_SEGMENT& segment);

private:
    Vdf& definition_;
    Settings settings_;
};

} // namespace vellora
