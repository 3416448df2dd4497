// PC log to STF: any bytes as a PC log are either refused (false, or an
// exception of the program's family with its message) or converted into an
// STF store in memory, with the rates proposed for its streams. The ticks of
// one stream are bounded, so a log claiming a huge length is refused rather
// than resampled for ever.
#include "app/logging/PCLoggingExporter.h"
#include "core/foundation/base/Exception.h"
#include "fuzz/ScratchFolder.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <fstream>

namespace {

const std::filesystem::path& scratchFile()
{
    static const std::filesystem::path file = fuzzscratch::folder("fuzz_qlo_to_stf_") / "input.qlo";
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    txcore::PCLoggingExportSettings settings;
    settings.sourcePath = korr::String(scratchFile().wstring());
    try {
        if (!settings.prepare())
            return 0;
        // The slowest rate keeps the work per input small.
        for (auto& channel : settings.channels)
            channel.rateCode = 9;
        txcore::PCLoggingExporterImpl exporter(settings);
        exporter.setTickLimit(100000);
        exporter.run();
    } catch (const korr::Exception&) {
    } catch (const Zephrin5::Exception&) {
    }
    return 0;
}
