// Log file kind detection of arbitrary bytes: the input is written to a file
// under extensions that the table does not name (so that its content
// decides) and detected; short files fail with the stream's read error and
// nothing else may escape. The bytes are also classified as a store image in
// memory, with its header made consistent too.
#include "analysis/logs/LogFileKind.h"
#include "core/foundation/streams/Stream.h"
#include "fuzz/ScratchFolder.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The extensions content detection distinguishes, and one it does not.
const char* const kNames[] = {"input.bin", "input.jevpclog", "input.NUVVLOG"};

void detect(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& folder = fuzzscratch::folder("fuzz_log_file_kind_");
    for (const char* name : kNames) {
        const std::filesystem::path path = folder / name;
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        try {
            const lumo::LogFileKind kind = lumo::detectLogFileKind(korr::String(path.string()));
            if (kind == 1 || kind == 13 || kind == 14 || kind < 0 || kind > 16)
                std::abort(); // detection never yields these
        } catch (const korr::EReadError&) {
            if (size >= 64)
                std::abort(); // only a file shorter than 64 bytes fails to read
        }
    }
}

void classify(const std::uint8_t* data, std::size_t size)
{
    Zephrin5::Session session;
    if (session.open(Zephrin5::Location::memory(data, size)) != ZP5_OK)
        return;
    const lumo::LogFileSniffer sniffer(session);
    if (sniffer.brand.size() > lumo::LogFileSniffer::kMaxBrandLength)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    detect(data, size);
    classify(data, size);
    const std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty()) {
        classify(fixed.data(), fixed.size());
        detect(fixed.data(), fixed.size());
    }
    return 0;
}
