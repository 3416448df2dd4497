// The demo unit's source as a text: reading it, and for a source that reads,
// building its definition, writing its base values and stepping the engine
// model, must give the unit or a "Demo unit: " error, never a crash,
// undefined behaviour, a hang or an allocation beyond the source's bounds.
#include "app/simulator/DemoUnit.h"
#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    txcore::DemoUnitSource source;
    try {
        source = txcore::readDemoUnitSource(text);
    } catch (const korr::Exception&) {
        return 0;
    }
    std::shared_ptr<vellora::Vdf> vdf = txcore::buildDemoDefinition(source);
    // A memory over the whole first region (the fuzzer keeps sizes small);
    // writes outside it are refused, never made.
    const txcore::DemoRegionSpec& region = source.regions.front();
    vellora::test::MemoryCalibration memory(region.start,
                                            std::min<std::uint32_t>(region.size, 65536), vdf.get());
    txcore::writeDemoBaseValues(source, memory);
    const txcore::DemoEngineModel model(source);
    for (double t : {0.0, 1.5, 1e6})
        model.step(memory, t);
    return 0;
}
