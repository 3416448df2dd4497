// The simulator's Ethernet datagram handling fed arbitrary datagrams, with
// no socket: the sends are captured and dropped. Streams are served from two
// small files and uploads go to a scratch file, so reads, uploads and their
// windows are reached. It must answer or drop, never crash, hang or allocate
// beyond one datagram and the upload bound.
//
// Input: datagrams, each preceded by its 16-bit little-endian length (cut at
// 600 bytes, so over-long ones are seen too).
#include "app/simulator/EthernetSimProtocol.h"

#include "core/foundation/paths/NativePath.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <random>
#include <vector>

namespace {

struct Files
{
    Files()
    {
        folder = std::filesystem::temp_directory_path() / ("fuzz_sim_ethernet_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "small.bin", std::ios::binary) << std::string(700, 'a');
        std::ofstream(folder / "empty.bin", std::ios::binary);
    }
    ~Files()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
};

Files& files()
{
    static Files instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = files().folder;
    std::size_t sentBytes = 0;
    ethsim::EthernetSimProtocol protocol(ethsim::EthernetSimProtocol::Hooks{
        [&](const std::uint8_t*, std::size_t n) { sentBytes += n; },
        [] {},
        [folder](int kind) {
            if (kind == 1)
                return korr::native_path::fromPath(folder / "empty.bin");
            return kind % 2 == 0 ? korr::native_path::fromPath(folder / "small.bin") : korr::String();
        },
        [] { return true; },
        [folder] { return korr::native_path::fromPath(folder / "upload.bin"); },
        [] {},
        {}});
    protocol.setDefinition(korr::native_path::fromPath(folder / "small.bin"), "{\"Name\":\"F\"}");
    std::size_t at = 0;
    while (at + 2 <= size) {
        std::size_t length = std::size_t(data[at] | (data[at + 1] << 8)) % 601;
        at += 2;
        if (length > size - at)
            length = size - at;
        protocol.onDatagram(data + at, length);
        at += length;
        std::vector<std::uint8_t> taken;
        protocol.takeInput(taken, 7);
        if (!taken.empty())
            protocol.queueReply(taken);
    }
    return 0;
}
