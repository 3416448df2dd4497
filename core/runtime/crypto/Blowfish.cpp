/*
 * Expands a key into 18 subkeys and four 256-word boxes, then runs buffers through them in 8-byte
 * blocks. setKey starts from the constant tables, mixes the key in and lets encryptBlock overwrite
 * those same tables, so it must come before keyed work; the const methods afterwards only read
 * them. seal and open wrap encrypt and decrypt with a random tail and a count byte, and sealText
 * and openText add the UTF-8 conversion on top.
 */
#include "core/runtime/crypto/Blowfish.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace korr {

namespace detail {
// 1042 words in a row: the first 18 start p_, the other 1024 start the four boxes of s_.
extern const std::uint32_t kBlowfishPiWords[18 + 4 * 256];
}

namespace {

// Zero needs its own test because 0 % 8 is 0 and would pass the remainder check.
void checkLength(std::size_t length)
{
    if (length == 0 || length % Blowfish::kBlockSize != 0)
        throw std::length_error("Incorrect buffer length");
}

std::uint32_t loadBE(const std::uint8_t* p)
{
    // Built by shifts, so the host's byte order does not matter: bytes 01 02 03 04 give
    // 0x01020304. The casts come first so that a high byte is not shifted into the sign bit of an
    // int.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void storeBE(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

} // namespace

Blowfish::Blowfish()
{
    std::memcpy(p_, detail::kBlowfishPiWords, sizeof p_);
    std::memcpy(s_, detail::kBlowfishPiWords + 18, sizeof s_);
}

// The writes go through volatile pointers because a compiler may drop plain stores to an object
// that is about to end.
Blowfish::~Blowfish()
{
    // The expanded key is as secret as the key.
    volatile std::uint32_t* words = p_;
    for (std::size_t i = 0; i < 18; ++i)
        words[i] = 0;
    volatile std::uint32_t* boxes = &s_[0][0];
    for (std::size_t i = 0; i < 4 * 256; ++i)
        boxes[i] = 0;
}

// One table lookup per byte, highest byte first: 0x01020304 reads s_[0][1], s_[1][2], s_[2][3] and
// s_[3][4]. The additions wrap modulo 2^32, and the order add, xor, add is part of the cipher.
std::uint32_t Blowfish::round(std::uint32_t x) const
{
    return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

void Blowfish::encryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    std::uint32_t l = left, r = right;
    // Two rounds per pass with the roles of l and r exchanged in the code, which saves swapping
    // the halves after each round. The crossed assignment at the end puts them in their final
    // order.
    for (int i = 0; i < 16; i += 2) {
        l ^= p_[i];
        r ^= round(l);
        r ^= p_[i + 1];
        l ^= round(r);
    }
    l ^= p_[16];
    r ^= p_[17];
    left = r;
    right = l;
}

// The same network as encryptBlock with the subkeys taken backwards, from p_[17] down to p_[0]. A
// change to the round structure in one must be made in the other.
void Blowfish::decryptBlock(std::uint32_t& left, std::uint32_t& right) const
{
    std::uint32_t l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= p_[i];
        r ^= round(l);
        r ^= p_[i - 1];
        l ^= round(r);
    }
    l ^= p_[1];
    r ^= p_[0];
    left = r;
    right = l;
}

void Blowfish::setKey(const void* key, std::size_t keyLength, const void* iv8)
{
    // Checked before any member changes, so a throw leaves the former key in place. It also keeps
    // the modulo by keyLength below from dividing by zero.
    if (keyLength == 0)
        throw std::length_error("Incorrect key length");
    if (keyLength > kMaxKeyLength)
        keyLength = kMaxKeyLength;
    if (iv8)
        std::memcpy(iv_, iv8, kBlockSize);
    else
        std::memset(iv_, 0, kBlockSize);

    // Back to the constants first; otherwise a second setKey would build on the previous key's
    // tables and give a different cipher.
    std::memcpy(p_, detail::kBlowfishPiWords, sizeof p_);
    std::memcpy(s_, detail::kBlowfishPiWords + 18, sizeof s_);
    const auto* k = static_cast<const std::uint8_t*>(key);
    std::size_t at = 0;
    // The key bytes repeat until all 18 words (72 bytes) are covered. A 3-byte key a b c gives the
    // words abca, bcab, cabc and so on.
    for (std::size_t i = 0; i < 18; ++i) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | k[at];
            at = (at + 1) % keyLength;
        }
        p_[i] ^= word;
    }
    // Each encryption takes the previous output as its input and already uses the entries replaced
    // so far, so the order is fixed: p_ first, then the boxes from 0 to 3. That makes 9 + 4 * 128
    // = 521 block encryptions for each key.
    std::uint32_t l = 0, r = 0;
    for (std::size_t i = 0; i < 18; i += 2) {
        encryptBlock(l, r);
        p_[i] = l;
        p_[i + 1] = r;
    }
    for (auto& box : s_) {
        for (std::size_t i = 0; i < 256; i += 2) {
            encryptBlock(l, r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
}

void Blowfish::encrypt(const void* in, void* out, std::size_t length) const
{
    checkLength(length);
    const auto* src = static_cast<const std::uint8_t*>(in);
    auto* dst = static_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < length; i += kBlockSize) {
        // Both halves are read before either is written, which is what lets `in` and `out` be the
        // same buffer.
        std::uint32_t l = loadBE(src + i), r = loadBE(src + i + 4);
        encryptBlock(l, r);
        storeBE(dst + i, l);
        storeBE(dst + i + 4, r);
    }
}

void Blowfish::decrypt(const void* in, void* out, std::size_t length) const
{
    checkLength(length);
    const auto* src = static_cast<const std::uint8_t*>(in);
    auto* dst = static_cast<std::uint8_t*>(out);
    for (std::size_t i = 0; i < length; i += kBlockSize) {
        std::uint32_t l = loadBE(src + i), r = loadBE(src + i + 4);
        decryptBlock(l, r);
        storeBE(dst + i, l);
        storeBE(dst + i + 4, r);
    }
}

void Blowfish::encryptInPlace(void* buffer, std::size_t length) const
{
    encrypt(buffer, buffer, length);
}

void Blowfish::decryptInPlace(void* buffer, std::size_t length) const
{
    decrypt(buffer, buffer, length);
}

// Layout before encryption: data, 32 noise bytes, filler, count byte. With 5 data bytes the size
// is 37, so b is 3: two filler bytes and the value 3, 40 bytes in all. open relies on this layout.
Blowfish::Bytes Blowfish::seal(const Bytes& data) const
{
    // The random tail only varies the ciphertext of equal values; it is not a
    // secret, so the C library's generator serves.
    constexpr std::size_t kNoise = 32;
    Bytes v(data);
    v.reserve(data.size() + kNoise + kBlockSize);
    for (std::size_t i = 0; i < kNoise; ++i)
        v.push_back(static_cast<std::uint8_t>(std::rand() & 0xFF));
    const std::size_t rest = v.size() % kBlockSize;
    if (rest != 0) {
        const std::size_t b = kBlockSize - rest;
        for (std::size_t i = 0; i + 1 < b; ++i)
            v.push_back(static_cast<std::uint8_t>(std::rand() & 0xFF));
        v.push_back(static_cast<std::uint8_t>(b));
    } else {
        // Already whole blocks, so the last noise byte gives way to the count 0. With 8 data bytes
        // the total stays 40, and open still drops exactly 32.
        v.back() = 0;
    }
    encryptInPlace(v.data(), v.size());
    return v;
}

Blowfish::Bytes Blowfish::open(const Bytes& sealed) const
{
    // decrypt would throw on length 0, so empty input is answered here. Other lengths that are not
    // whole blocks still throw.
    if (sealed.empty())
        return {};
    Bytes v(sealed.size());
    decrypt(sealed.data(), v.data(), sealed.size());
    // Count byte plus the fixed 32 noise bytes: 3 + 32 = 35 off 40 leaves the 5 data bytes. The
    // comparison must precede the subtraction, which would wrap around for a larger drop.
    const std::size_t drop = std::size_t(v.back()) + 32;
    if (drop > v.size())
        return {};
    v.resize(v.size() - drop);
    return v;
}

Blowfish::Bytes Blowfish::sealText(const String& text) const
{
    const std::string utf8 = text.toUtf8();
    Bytes data(utf8.begin(), utf8.end());
    data.push_back(0);
    return seal(data);
}

String Blowfish::openText(const Bytes& sealed) const
{
    Bytes data = open(sealed);
    // Takes off the one zero that sealText added. An empty text is sealed as that single byte and
    // so ends up empty again here.
    if (!data.empty() && data.back() == 0)
        data.pop_back();
    if (data.empty())
        return String();
    return String::fromUtf8(data);
}

} // namespace korr
