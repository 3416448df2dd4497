// Imports untrusted bytes as an A2L file from memory into an ECU definition,
// with a reporter that collects every message. The first byte chooses the
// region options, whether the module look-ups use their hash indexes and
// whether units are known; the rest is the file. A text that does not parse
// ends in korr::ArchiveException; numbers that do not fit
// (A2L::bad_numeric_cast) and empty list elements (A2L::NullOptionalError)
// end the import as errors. Anything else, a crash, a hang or an unbounded
// allocation is a fault. Includes cannot reach the file system here.
#include "core/foundation/archive/ArchiveException.h"
#include "core/units/UnitSystem.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/import/ImportA2l.h"
#include "ecu/a2l/import/LoaderA2L.h"
#include "ecu/definition/Vdf.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class ImportFuzzReporter : public A2L::Reporter
{
public:
    void report(const A2L::Report&) override { ++count; }
    int count = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    ImportFuzzReporter reporter;
    vellora::LoaderA2L::Options options;
    options.reporter = &reporter;
    options.createRegions = choice & 1;
    options.createRegionsIfNoSegments = choice & 2;
    options.excludeEmptyRegions = choice & 4;
    options.moduleIndexes = !(choice & 8);
    options.importMemorySegments = !(choice & 16);
    options.seedAndKeyFolder = korr::String("/nonexistent");
    // The default units, which name unit user scalars, unless the bit says
    // none.
    static const auto units = korr::units::UnitSystem::createDefault();
    if (!(choice & 32))
        options.units = units;
    try {
        vellora::LoaderA2L loader(options);
        loader.file().document().sources().setFileAccess(false);
        const int status = loader.file().load("fuzz.a2l", text.data(), text.size());
        auto vdf = loader.load(korr::String("fuzz.a2l"), status,
                               vellora::sha1Text(text.data(), text.size()));
        if (!vdf)
            std::abort();
    } catch (const A2L::InternalError&) {
        std::abort(); // a consistency check failed: a fault of the reader
    } catch (const korr::ArchiveException&) {
    } catch (const A2L::Error&) {
    } catch (const A2L::bad_numeric_cast&) {
    }
    return 0;
}
