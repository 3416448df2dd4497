// ECU log files: any file is recognised by its signature or refused with a
// BadLogFile, and a recognised one hands the processor a stream positioned
// right after the signature's 0x1A, with the type and size it found.
#include "fuzz/ScratchFolder.h"
#include "ecu/logfiles/EcuLogFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

const std::filesystem::path& scratch()
{
    return fuzzscratch::folder("fuzz_ecu_log_file_");
}

class CheckingProcessor : public vellora::ILogFileProcessor
{
public:
    explicit CheckingProcessor(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(size)
    {
    }

    void process(std::int32_t type, std::int64_t size, korr::TStream& stream) override
    {
        if (type < 1 || type > 8 || size != std::int64_t(size_) || size <= 256)
            std::abort();
        // The signature ends with 0x1A just before the stream's position.
        const std::uint64_t at = stream.position();
        if (at < 2 || at > 27 || data_[at - 1] != 0x1A)
            std::abort();
        std::uint8_t next[16];
        const std::uint64_t count = std::min<std::uint64_t>(sizeof next, stream.remaining());
        stream.read(next, std::uint32_t(count));
        if (std::memcmp(next, data_ + at, count) != 0)
            std::abort();
    }
    void processWithTexts(std::int32_t type, std::int64_t size, korr::TStream& stream,
                          const std::optional<korr::String>&,
                          const std::optional<korr::String>&) override
    {
        process(type, size, stream);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto path = scratch() / "input.log";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CheckingProcessor processor(data, size);
    try {
        vellora::processLogFile(korr::String(path.wstring()), processor);
    } catch (const vellora::BadLogFile&) {
    }
    return 0;
}
