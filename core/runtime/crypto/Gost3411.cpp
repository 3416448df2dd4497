#include "core/runtime/crypto/Gost3411.h"

#include <cstring>

namespace korr {

namespace {

// The S-boxes of the test parameter set; row 0 substitutes the lowest nibble.
constexpr std::uint8_t kSBox[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
};

std::uint32_t rotl11(std::uint32_t x)
{
    return (x << 11) | (x >> 21);
}

// Each byte of the round input through its two S-boxes, placed at its
// position and rotated by 11 bits, so a round is four lookups.
struct RoundTables
{
    std::uint32_t t[4][256];
    RoundTables()
    {
        for (int j = 0; j < 4; ++j)
            for (std::uint32_t b = 0; b < 256; ++b) {
                std::uint32_t v = kSBox[2 * j][b & 15] | (kSBox[2 * j + 1][b >> 4] << 4);
                t[j][b] = rotl11(v << (8 * j));
            }
    }
};

const RoundTables& roundTables()
{
    static const RoundTables tables; // built once, read-only afterwards
    return tables;
}

std::uint32_t roundFunction(const RoundTables& r, std::uint32_t x)
{
    return r.t[0][x & 0xFF] ^ r.t[1][(x >> 8) & 0xFF] ^ r.t[2][(x >> 16) & 0xFF] ^ r.t[3][x >> 24];
}

// GOST 28147-89 encryption of one 64-bit block (low word first) under a
// 256-bit key of eight words.
void encrypt(const RoundTables& r, const std::uint32_t* key, const std::uint32_t* in,
             std::uint32_t* out)
{
    std::uint32_t n1 = in[0], n2 = in[1];
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 8; i += 2) {
            n2 ^= roundFunction(r, n1 + key[i]);
            n1 ^= roundFunction(r, n2 + key[i + 1]);
        }
    for (int i = 7; i > 0; i -= 2) {
        n2 ^= roundFunction(r, n1 + key[i]);
        n1 ^= roundFunction(r, n2 + key[i - 1]);
    }
    out[0] = n2;
    out[1] = n1;
}

// 256-bit values as eight 32-bit words, least significant first.
using Block = std::uint32_t[8];

std::uint8_t byteOf(const std::uint32_t* w, int i)
{
    return static_cast<std::uint8_t>(w[i / 4] >> (8 * (i % 4)));
}

// A on 64-bit quarters y1 (lowest) to y4: y1 <- y2, y2 <- y3, y3 <- y4, y4 <- y1 ^ y2.
void transformA(std::uint32_t* y)
{
    std::uint32_t lo = y[0] ^ y[2], hi = y[1] ^ y[3];
    std::memmove(y, y + 2, 6 * sizeof(std::uint32_t));
    y[6] = lo;
    y[7] = hi;
}

// P: byte t of the result is byte 8 * (t mod 4) + t / 4 of the input.
void transformP(const std::uint32_t* in, std::uint32_t* out)
{
    for (int w = 0; w < 8; ++w) {
        std::uint32_t v = 0;
        for (int b = 3; b >= 0; --b) {
            int t = 4 * w + b;
            v = (v << 8) | byteOf(in, 8 * (t % 4) + t / 4);
        }
        out[w] = v;
    }
}

// psi on sixteen 16-bit words: each moves down one place and the top word
// becomes y1 ^ y2 ^ y3 ^ y4 ^ y13 ^ y16.
void shuffle(std::uint16_t* y, int times)
{
    for (int n = 0; n < times; ++n) {
        std::uint16_t top = y[0] ^ y[1] ^ y[2] ^ y[3] ^ y[12] ^ y[15];
        std::memmove(y, y + 1, 15 * sizeof(std::uint16_t));
        y[15] = top;
    }
}

void toHalves(const std::uint32_t* w, std::uint16_t* y)
{
    for (int i = 0; i < 8; ++i) {
        y[2 * i] = static_cast<std::uint16_t>(w[i]);
        y[2 * i + 1] = static_cast<std::uint16_t>(w[i] >> 16);
    }
}

void fromHalves(const std::uint16_t* y, std::uint32_t* w)
{
    for (int i = 0; i < 8; ++i)
        w[i] = y[2 * i] | (std::uint32_t(y[2 * i + 1]) << 16);
}

const Block kC3 = {0xff00ff00, 0xff00ff00, 0x00ff00ff, 0x00ff00ff,
                   0x00ffff00, 0xff0000ff, 0x000000ff, 0xff00ffff};

} // namespace

Gost3411::Gost3411()
{
    roundTables();
    reset();
}

void Gost3411::reset()
{
    std::memset(hash_, 0, sizeof hash_);
    std::memset(sum_, 0, sizeof sum_);
    lengthBits_ = 0;
    std::memset(buffer_, 0, sizeof buffer_);
    fill_ = 0;
}

void Gost3411::step(const std::uint32_t* m)
{
    const RoundTables& r = roundTables();
    // Keys: K1 = P(H ^ M); then U = A(U) ^ C, V = A(A(V)), K = P(U ^ V).
    Block keys[4];
    Block u, v, w;
    std::memcpy(u, hash_, sizeof u);
    std::memcpy(v, m, sizeof v);
    for (int j = 0; j < 4; ++j) {
        if (j > 0) {
            transformA(u);
            if (j == 2)
                for (int i = 0; i < 8; ++i)
                    u[i] ^= kC3[i];
            transformA(v);
            transformA(v);
        }
        for (int i = 0; i < 8; ++i)
            w[i] = u[i] ^ v[i];
        transformP(w, keys[j]);
    }
    // Each 64-bit quarter of H encrypted under its key.
    Block s;
    for (int j = 0; j < 4; ++j)
        encrypt(r, keys[j], hash_ + 2 * j, s + 2 * j);

    // H = psi^61(H ^ psi(M ^ psi^12(S))).
    std::uint16_t y[16], mh[16], hh[16];
    toHalves(s, y);
    shuffle(y, 12);
    toHalves(m, mh);
    for (int i = 0; i < 16; ++i)
        y[i] ^= mh[i];
    shuffle(y, 1);
    toHalves(hash_, hh);
    for (int i = 0; i < 16; ++i)
        y[i] ^= hh[i];
    shuffle(y, 61);
    fromHalves(y, hash_);
}

void Gost3411::processBlock(const std::uint8_t* block)
{
    Block m;
    for (int i = 0; i < 8; ++i)
        m[i] = std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
               std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    step(m);
    std::uint64_t carry = 0;
    for (int i = 0; i < 8; ++i) {
        carry += std::uint64_t(sum_[i]) + m[i];
        sum_[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
}

void Gost3411::update(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (fill_ > 0) {
        std::size_t n = std::min(length, sizeof buffer_ - fill_);
        std::memcpy(buffer_ + fill_, p, n);
        fill_ += n;
        p += n;
        length -= n;
        if (fill_ < sizeof buffer_)
            return;
        processBlock(buffer_);
        lengthBits_ += 256;
        fill_ = 0;
    }
    for (; length >= sizeof buffer_; p += sizeof buffer_, length -= sizeof buffer_) {
        processBlock(p);
        lengthBits_ += 256;
    }
    if (length) {
        std::memcpy(buffer_, p, length);
        fill_ = length;
    }
}

void Gost3411::final(std::uint8_t* out32)
{
    if (fill_ > 0) {
        std::memset(buffer_ + fill_, 0, sizeof buffer_ - fill_);
        processBlock(buffer_);
        lengthBits_ += 8 * fill_;
        fill_ = 0;
    }
    Block length = {static_cast<std::uint32_t>(lengthBits_),
                    static_cast<std::uint32_t>(lengthBits_ >> 32)};
    step(length);
    Block sum;
    std::memcpy(sum, sum_, sizeof sum);
    step(sum);
    for (int i = 0; i < 32; ++i)
        out32[i] = byteOf(hash_, i);
}

String Gost3411::digestText(const std::uint32_t* words8)
{
    String text;
    for (int i = 0; i < 8; ++i) {
        if (i)
            text += wxT(' ');
        text += String::Format(wxT("%X"), words8[i]);
    }
    return text;
}

} // namespace korr
