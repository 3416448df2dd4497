// ECU internal logs of arbitrary bytes behind each of the eight leading
// texts, validated through validateLogFile: every failure is a
// korr::Exception (a bad file, a read past the end); anything else that
// escapes, a crash or a hang is a fault.
#include "analysis/logger/LogProcessor.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "fuzz/LogProcessorFuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int type = 0;
    const std::vector<std::uint8_t> file = logprocessorfuzz::fileOf(data, size, type);
    const auto path = fuzzscratch::folder("fuzz_log_processor_validate_") / "input.log";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    vellora::test::MemoryCalibration calibration(0, 0x100);
    logprocessorfuzz::Delegate delegate;
    try {
        vellora::validateLogFile(korr::String(path.wstring()), calibration, &delegate);
    } catch (const korr::Exception&) {
    }
    return 0;
}
