// A type-8 ECU log ("ECU LOG AND SETUP 00v01") of arbitrary bytes behind its
// leading text, read by the log processor: the offset table, the compact
// setup and the log pages behind it. When the input's first byte is odd, the
// text "ZR80 SETUP 00v01" is written at the setup offset the input names
// (where it lies in the file), so that the setup's fields and the pages are
// reached. The delegate counts and always goes on. Every failure is a
// korr::Exception: anything else that escapes is a fault, and so are more
// beacons or samples than the file's bytes could give.
#include "analysis/logger/LogProcessor.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "fuzz/ScratchFolder.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

struct CountingDelegate : vellora::IProcessLogDelegate
{
    int messages = 0;
    bool keepGoing() override { return true; }
    void message(const korr::String& text) override
    {
        if (text.empty())
            std::abort();
        ++messages;
    }
    void progress(double fraction) override
    {
        if (!(fraction >= 0.0 && fraction <= 1.0))
            std::abort();
    }
};

constexpr char kSignature[] = "ECU LOG AND SETUP 00v01\x1A";
constexpr char kCompactText[] = "ZR80 SETUP 00v01";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(kSignature, kSignature + 24);
    file.insert(file.end(), data, data + size);
    if (size >= 8 && (data[0] & 1)) {
        std::uint64_t offset = 0;
        for (unsigned i = 0; i < 8; ++i)
            offset |= std::uint64_t(data[i]) << (8 * i);
        if (offset <= file.size() && file.size() - offset >= 16)
            std::memcpy(file.data() + offset, kCompactText, 16);
    }
    const auto path = fuzzscratch::folder("compact_setup") / "log.bin";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }

    static vellora::test::MemoryCalibration calibration;
    CountingDelegate delegate;
    vellora::LogProcessor processor(8, std::int64_t(file.size()), calibration, &delegate);
    try {
        korr::TFileStream stream(korr::String(path.string()),
                                 korr::TFileStream::ModeRead | korr::TFileStream::ModeShare);
        stream.seek(24, korr::TStream::FromStart);
        // Validation reads the whole compact log too, and never hands a
        // ZR80M log on.
        processor.validate(stream);
    } catch (const korr::Exception&) {
        return 0;
    }
    std::uint64_t held = 0;
    for (const vellora::LogProcessorChannel& channel : processor.channels())
        held += channel.samples.byteCount();
    if (held > file.size() ||
        processor.beacons().size() * lumo::logger::Beacon::kSize > file.size())
        std::abort();
    return 0;
}
