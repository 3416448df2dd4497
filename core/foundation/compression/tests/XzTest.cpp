/*
 * Checks xz compression and decompression between streams, with failures reported as LzmaException
 * codes. Small helpers wrap the stream calls so that tests can work on strings: one packs, one
 * unpacks under an output limit, and one turns the outcome into a number. The damage tests start
 * from a valid stream and change a few bytes, so that each expected code has one cause.
 */
#include "core/foundation/compression/Xz.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <zlib.h>

using namespace korr;

namespace {

// Seeded with the size, so the same arguments repeat the same text. The pattern has 8 characters,
// matching i % 8.
std::string sampleText(std::size_t size, bool compressible)
{
    std::mt19937 random(static_cast<unsigned>(size));
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = compressible ? "ECU log "[i % 8] : static_cast<char>(random());
    return text;
}

std::string compress(const std::string& data, std::uint32_t preset = 6)
{
    TConstMemRefStream source(data.data(), static_cast<std::uint32_t>(data.size()));
    TStdStringStream target;
    XzCompressor(preset).compress(source, target);
    return target.take();
}

std::string decompress(const std::string& xz, std::uint64_t limit = 1u << 24)
{
    TConstMemRefStream source(xz.data(), static_cast<std::uint32_t>(xz.size()));
    TStdStringStream target;
    xzDecompress(source, target, limit);
    return target.take();
}

// Returns 0 if decoding succeeds, otherwise the code of the LzmaException; an exception of another
// type passes through to the test.
int lzmaCode(const std::string& xz, std::uint64_t limit = 1u << 24)
{
    try {
        decompress(xz, limit);
    } catch (const LzmaException& e) {
        return e.code();
    }
    return 0;
}

} // namespace

TEST(Xz, RoundTripAroundBufferSizes)
{
    for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 100000u})
        for (bool compressible : {false, true}) {
            SCOPED_TRACE(size);
            const std::string data = sampleText(size, compressible);
            const std::string xz = compress(data, 1);
            // The signature ends in a null byte, so its length is given explicitly. The literal is
            // split because the 7 would otherwise be read as another digit of the hex escape.
            EXPECT_EQ(xz.substr(0, 6), std::string("\xFD"
                                                   "7zXZ\0",
                                                   6));
            EXPECT_EQ(decompress(xz), data);
        }
}

TEST(Xz, ConcatenatedStreamsDecodeAsOne)
{
    const std::string a = sampleText(5000, true), b = sampleText(300, false);
    EXPECT_EQ(decompress(compress(a) + compress(b)), a + b);
}

TEST(Xz, DecompressesFromTheSourcePosition)
{
    const std::string data = sampleText(2000, true);
    const std::string file = "header" + compress(data);
    TConstMemRefStream source(file.data(), static_cast<std::uint32_t>(file.size()));
    // "header" has six letters, so the xz data starts at offset 6. Decoding from offset 0 would
    // meet an unknown format.
    source.seek(6, TStream::FromStart);
    TStdStringStream target;
    xzDecompress(source, target, 1u << 20);
    EXPECT_EQ(target.str(), data);
}

TEST(Xz, DamagedInputRaisesItsCode)
{
    const std::string xz = compress(sampleText(50000, false));
    std::string flipped = xz;
    flipped[flipped.size() / 2] ^= 0x40;
    EXPECT_EQ(lzmaCode("this is not xz data at all"), 7);
    EXPECT_EQ(lzmaCode(""), 10); // nothing to decode: no progress possible
    // An xz stream ends with a 12-byte footer. Cutting 7 bytes leaves the data complete but the
    // footer unfinished, which must still count as an error.
    EXPECT_EQ(lzmaCode(xz.substr(0, xz.size() - 7)), 10);
    EXPECT_EQ(lzmaCode(flipped), 9);
    try {
        decompress("this is not xz data at all");
        FAIL();
    } catch (const LzmaException& e) {
        EXPECT_EQ(e.message(), String(L"LZMA Error: File format not recognized"));
    }
}

TEST(Xz, OutputStopsAtTheCallersLimit)
{
    // 64 MiB of zeros pack into a few kilobytes.
    const std::string bomb = compress(std::string(64u << 20, '\0'), 0);
    ASSERT_LT(bomb.size(), 64u << 10);
    TConstMemRefStream source(bomb.data(), static_cast<std::uint32_t>(bomb.size()));
    TStdStringStream target;
    try {
        xzDecompress(source, target, 1u << 20);
        FAIL();
    } catch (const LzmaException& e) {
        EXPECT_EQ(e.code(), LzmaException::kOutputLimitExceeded);
    }
    // Output written before the limit was hit may remain in the target, but never more than the
    // limit.
    EXPECT_LE(target.size(), 1u << 20);

    const std::string exact = compress(std::string(10000, 'x'));
    EXPECT_EQ(lzmaCode(exact, 10000), 0);
    // The limit is inclusive: 10000 bytes pass at 10000 and fail at 9999.
    EXPECT_EQ(lzmaCode(exact, 9999), LzmaException::kOutputLimitExceeded);
}

TEST(Xz, HugeDictionaryClaimIsRefusedBeforeAllocating)
{
    // The block header's LZMA2 dictionary byte raised to 40 (4 GiB), with
    // the header's CRC32 fixed: a few bytes that ask for gigabytes.
    std::string xz = compress("small", 0);
    // The stream header takes 12 bytes, and the block header after it starts with its own size in
    // coded form: a stored 2 means (2 + 1) * 4 = 12 bytes, including the CRC32 in the last four.
    const std::size_t header = 12, headerSize = (std::uint8_t(xz[header]) + 1) * 4;
    ASSERT_EQ(xz[header + 2], '\x21'); // LZMA2 filter, one property byte
    ASSERT_EQ(xz[header + 3], '\x01');
    xz[header + 4] = 40;
    const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(xz.data() + header),
                                    static_cast<uInt>(headerSize - 4));
    // Without a matching checksum the header would be rejected as damaged before its dictionary
    // size counted. The format stores the value little-endian, and the copy uses the host's byte
    // order.
    std::memcpy(xz.data() + header + headerSize - 4, &crc, 4);
    EXPECT_EQ(lzmaCode(xz, 1u << 20), 6); // memory usage limit
}

TEST(Xz, CodeTexts)
{
    EXPECT_EQ(LzmaException::codeText(5), String(L"Cannot allocate memory"));
    EXPECT_EQ(LzmaException::codeText(11), String(L"Programming error"));
    // 11 is the last code with a text of its own here; 12 gets the general one.
    EXPECT_EQ(LzmaException::codeText(12), String(L"Unknown Error"));
    EXPECT_EQ(LzmaException(6).message(), String(L"LZMA Error: Memory usage limit was reached"));
}
