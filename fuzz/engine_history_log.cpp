// The engine history log reader: any file loads or is refused with an
// exception, never a crash, a hang or a huge allocation; a refused load
// leaves the log as it was. The input describes the file so that small
// inputs reach past the size, signature and digest checks:
//   byte 0, bit 0: the rest of the input is the whole file, as it is;
//   bit 1: the rest is the zlib stream itself (not compressed here);
//   otherwise the rest is the payload, compressed here;
//   bit 2: load the data only;
//   bit 3: a definition is installed for any calibration image.
// Streams and payloads are padded, digested and enciphered as the writer
// does, so they pass the digest check.
#include "core/foundation/base/Exception.h"
#include "core/foundation/compression/Compression.h"
#include "core/runtime/crypto/Blowfish.h"
#include "core/runtime/crypto/Gost3411.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "fuzz/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The scratch folder of this process.
const std::filesystem::path& scratch()
{
    return fuzzscratch::folder("fuzz_engine_history_log_");
}

std::shared_ptr<vellora::Vdf> smallDefinition()
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName("FUZZ");
    vellora::Region* region = vdf->createRegion();
    region->setName("CAL");
    region->setRange(0x4000, 0x40);
    region->setKind(0);
    region->setPresent(true);
    vdf->finishLoading();
    return vdf;
}

std::string wrap(std::vector<std::uint8_t> stream)
{
    std::size_t padded = (stream.size() + 7) / 8 * 8;
    if (padded < 32)
        padded = 32;
    stream.resize(padded, 0);
    stream.resize(padded + korr::Gost3411::kDigestSize);
    korr::Gost3411 digest;
    digest.update(stream.data(), padded);
    digest.final(stream.data() + padded);
    korr::Blowfish cipher;
    const std::string key = vellora::EngineHistoryLog::kDefaultCipherKey;
    cipher.setKey(key.data(), key.size());
    cipher.encryptInPlace(stream.data(), stream.size());
    return std::string(vellora::EngineHistoryLog::kSignature) +
           std::string(stream.begin(), stream.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    const std::uint8_t flags = data[0];
    const std::vector<std::uint8_t> rest(data + 1, data + size);
    std::string file;
    if (flags & 1) {
        file.assign(rest.begin(), rest.end());
    } else if (flags & 2) {
        file = wrap(rest);
    } else {
        std::vector<std::uint8_t> stream;
        if (!korr::zlibCompress(rest.data(), rest.size(), stream))
            return 0;
        file = wrap(stream);
    }
    const std::filesystem::path path = scratch() / "in.ehl";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }

    static const auto definition = smallDefinition();
    static const vellora::EcuServicesPtr finding = [] {
        auto services = std::make_shared<vellora::EcuServices>();
        services->findDefinition = [](const vellora::EcuIdentityList&) { return definition; };
        return services;
    }();
    vellora::EngineHistoryLog log((flags & 8) ? finding : nullptr);
    const std::uint8_t before[3] = {1, 2, 3};
    log.setData(before, 3);
    try {
        log.load(korr::String::fromUtf8(path.native()), (flags & 4) ? 1u : 0u);
    } catch (const korr::Exception&) {
        if (log.data() != std::vector<std::uint8_t>(before, before + 3))
            std::abort();
    } catch (const std::length_error&) {
        if (log.data() != std::vector<std::uint8_t>(before, before + 3))
            std::abort();
    }
    return 0;
}
