#include "ecu/install/EcuDefHash.h"

#include "core/runtime/crypto/Digest.h"
#include "core/runtime/files/FileHash.h"

#include <algorithm>

namespace vellora {

DigestBytes EcuDefHash_SHA1::digest(korr::TStream& stream, std::uint64_t length) const
{
    korr::TStreamSlice window(stream, length);
    const auto d = korr::FileHash::sha1(window, length);
    return DigestBytes(d.begin(), d.end());
}

DigestBytes EcuDefHash_SHA256::digest(korr::TStream& stream, std::uint64_t length) const
{
    korr::TStreamSlice window(stream, length);
    const auto d = korr::FileHash::sha256(window, length);
    return DigestBytes(d.begin(), d.end());
}

DigestBytes EcuDefHMAC_SHA256::digest(const DigestBytes& key, korr::TStream& stream,
                                      std::uint64_t length) const
{
    korr::sha256::Context ctx;
    korr::sha256::HmacKeyState keyState;
    korr::sha256::hmacKey(ctx, key.data(), key.size(), keyState);
    std::uint8_t chunk[8192];
    while (length > 0) {
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(length, sizeof chunk));
        stream.read(chunk, n);
        korr::sha256::update(ctx, chunk, n);
        length -= n;
    }
    DigestBytes out(32);
    korr::sha256::hmacFinal(ctx, keyState, out.data());
    return out;
}

} // namespace vellora
