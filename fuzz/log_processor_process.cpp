// ECU internal logs of arbitrary bytes behind each of the eight leading
// texts, processed through processLogFile into a store file (and its
// ".corrupt" list taken from the input's tail). Every failure is a
// korr::Exception; anything else that escapes, a crash or a hang is a fault.
// The frames of types 1 to 7 are also read in memory: the channels never
// hold more bytes than the file, nor more frames accepted than it has.
#include "analysis/logger/LogProcessor.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "fuzz/LogProcessorFuzzInput.h"
#include "fuzz/ScratchFolder.h"

#include <fstream>

namespace {

void readInMemory(int type, const std::vector<std::uint8_t>& file)
{
    if (type == 8 || file.size() <= 256)
        return;
    vellora::test::MemoryCalibration calibration(0, 0x100);
    logprocessorfuzz::Delegate delegate;
    vellora::LogProcessor processor(type, std::int64_t(file.size()), calibration, &delegate);
    korr::TConstMemRefStream stream(file.data(), std::uint32_t(file.size()));
    stream.seek(std::int64_t(std::strlen(logprocessorfuzz::kLeadingTexts[type - 1]) + 1),
                korr::TStream::FromStart);
    try {
        processor.read(stream);
    } catch (const korr::Exception&) {
        return;
    }
    std::uint64_t bytes = 0;
    for (const auto& channel : processor.channels())
        bytes += channel.decodeBuffer.size();
    if (bytes > file.size() || processor.acceptedFrames() > processor.frames() ||
        delegate.last != 1.0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int type = 0;
    const std::vector<std::uint8_t> file = logprocessorfuzz::fileOf(data, size, type);
    readInMemory(type, file);

    const auto& folder = fuzzscratch::folder("fuzz_log_processor_process_");
    const auto path = folder / "input.log";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    {
        // The last 16 bytes, when the input has them, as a corrupt-block
        // list of a block size and three blocks.
        std::ofstream out(folder / "input.log.corrupt", std::ios::binary | std::ios::trunc);
        if (file.size() >= 16 + 26)
            out.write(reinterpret_cast<const char*>(file.data() + file.size() - 16), 16);
    }
    vellora::test::MemoryCalibration calibration(0, 0x100);
    logprocessorfuzz::Delegate delegate;
    try {
        vellora::processLogFile(korr::String(path.wstring()),
                                korr::String((folder / "output.stf").wstring()), calibration,
                                &delegate);
    } catch (const korr::Exception&) {
    }
    return 0;
}
