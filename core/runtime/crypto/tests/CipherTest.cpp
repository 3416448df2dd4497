/*
 * Checks AES in CBC mode, Blowfish with its sealed form, and the random filler. Published vectors
 * pin the ciphers to known results, while the other tests cover what vectors leave out: chaining
 * across calls, work in place, refused lengths and keys, and padding sizes. Data is written as hex
 * text and compared as hex, so a failure prints readable bytes.
 */
#include "testing/HexText.h"
#include "core/runtime/crypto/Aes.h"
#include "core/runtime/crypto/Blowfish.h"
#include "core/runtime/crypto/RandomBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace korr;
using korr::testing::fromHex;
using korr::testing::toHex;

namespace {

const std::string kIv = "000102030405060708090a0b0c0d0e0f";
// 64 bytes, four AES blocks, shared by both key sizes.
const std::string kPlain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                           "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

// Turns the outcome of a call into text, so one comparison checks both the exception's type and
// its message. Any other exception type passes through and fails the test.
template <class F>
std::string lengthError(F&& f)
{
    try {
        f();
    } catch (const std::length_error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

// NIST SP 800-38A, F.2.1 to F.2.6 (CBC-AES128 and CBC-AES256).
TEST(Aes, CbcPublishedVectorsBothWays)
{
    struct Case
    {
        int size;
        std::string key;
        std::string cipher;
    };
    const Case cases[] = {
        {aes::Aes128, "2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {aes::Aes256, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto key = fromHex(c.key), iv = fromHex(kIv), plain = fromHex(kPlain);
        aes::Context enc;
        aes::setKey(enc, key.data(), iv.data(), c.size);
        EXPECT_EQ(enc.rounds(), c.size == aes::Aes128 ? 10 : 14);
        std::vector<std::uint8_t> out(plain.size());
        // Two calls continue one chain.
        ASSERT_TRUE(aes::encryptCbc(enc, plain.data(), out.data(), 16));
        // Has to chain from the last cipher block of the first call. Starting again from the IV
        // would spoil everything after the first 16 bytes.
        ASSERT_TRUE(aes::encryptCbc(enc, plain.data() + 16, out.data() + 16, 48));
        EXPECT_EQ(toHex(out), c.cipher);

        aes::Context dec;
        aes::setKey(dec, key.data(), iv.data(), c.size);
        // Only the decrypting context goes through this step, after setKey and before the first
        // decryptCbc.
        aes::prepareDecrypt(dec);
        // CBC needs each cipher block again to decrypt the next one, so working in place fails if
        // a block is overwritten before it has been kept. The split at 32 bytes also carries the
        // chain over to a second call.
        ASSERT_TRUE(aes::decryptCbc(dec, out.data(), out.data(), 32)); // in place
        ASSERT_TRUE(aes::decryptCbc(dec, out.data() + 32, out.data() + 32, 32));
        EXPECT_EQ(toHex(out), kPlain);
    }
}

TEST(Aes, ZeroIvCbcBlockIsTheBlockCipher)
{
    // FIPS-197 appendix C.1 and C.3.
    const auto plain = fromHex("00112233445566778899aabbccddeeff");
    // CBC xors the first block with the IV. With zeros that changes nothing, so vectors for the
    // bare block cipher can be checked through the CBC call.
    const std::uint8_t zero[16] = {};
    struct Case
    {
        int size;
        std::string key;
        std::string cipher;
    } cases[] = {
        {aes::Aes128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {aes::Aes256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        aes::Context ctx;
        aes::setKey(ctx, fromHex(c.key).data(), zero, c.size);
        std::uint8_t out[16];
        ASSERT_TRUE(aes::encryptCbc(ctx, plain.data(), out, 16));
        EXPECT_EQ(toHex(out, 16), c.cipher);
        // After a call the chaining value is the last cipher block, ready for the next call.
        EXPECT_EQ(toHex(ctx.chainingValue(), 16), c.cipher);
    }
}

TEST(Aes, PartialBlockLengthRoundsUpAndUnsetKeyRefuses)
{
    const std::uint8_t key[16] = {1}, iv[16] = {2};
    // 32 bytes, although the first call passes 17: the length is rounded up to two blocks, so both
    // buffers must hold the whole second block.
    std::uint8_t in[32] = {3, 4, 5}, a[32], b[32];
    aes::Context ctx;
    aes::setKey(ctx, key, iv, aes::Aes128);
    ASSERT_TRUE(aes::encryptCbc(ctx, in, a, 17)); // two whole blocks
    // Sets the IV back. Without it the second run would chain from the first one's output, and the
    // comparison would fail.
    aes::setKey(ctx, key, iv, aes::Aes128);
    ASSERT_TRUE(aes::encryptCbc(ctx, in, b, 32));
    EXPECT_EQ(toHex(a, 32), toHex(b, 32));

    aes::Context unset;
    // 2 is not an accepted key size. The context stays unset, and both directions must return
    // false.
    aes::setKey(unset, key, iv, 2);
    EXPECT_FALSE(unset.isSet());
    EXPECT_FALSE(aes::encryptCbc(unset, in, a, 16));
    EXPECT_FALSE(aes::decryptCbc(unset, in, a, 16));
}

// Eric Young's Blowfish test data: fixed 8-byte keys, then keys of 1 to 24
// bytes (prefixes of one key) over the block FEDCBA9876543210.
TEST(Blowfish, PublishedVectors)
{
    struct Case
    {
        std::string key, plain, cipher;
    };
    const Case fixed[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
    };
    for (const auto& c : fixed) {
        SCOPED_TRACE(c.key);
        Blowfish bf;
        const auto key = fromHex(c.key);
        bf.setKey(key.data(), key.size());
        const auto plain = fromHex(c.plain);
        std::uint8_t out[8];
        bf.encrypt(plain.data(), out, 8);
        EXPECT_EQ(toHex(out, 8), c.cipher);
        bf.decryptInPlace(out, 8);
        EXPECT_EQ(toHex(out, 8), c.plain);
    }

    const auto longKey = fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677");
    // Entry n - 1 belongs to the key made of the first n bytes of longKey.
    const char* byLength[] = {
        "f9ad597c49db005e", "e91d21c1d961a6d6", "e9c2b70a1bc65cf3", "be1e639408640f05",
        "b39e44481bdb1e6e", "9457aa83b1928c0d", "8bb77032f960629d", "e87a244e2cc85e82",
        "15750e7a4f4ec577", "122ba70b3ab64ae0", "3a833c9affc537f6", "9409da87a90f6bf2",
        "884f80625060b8b4", "1f85031c19e11968", "79d9373a714ca34f", "93142887ee3be15c",
        "03429e838ce2d14b", "a4299e27469ff67b", "afd5aed1c1bc96a8", "10851c0e3858da9f",
        "e6f51ed79b9db21f", "64a6e14afd36b46f", "80c7d7d45a5479ad", "05044b62fa52d080",
    };
    const auto plain = fromHex("fedcba9876543210");
    // Lengths that are not a multiple of 4 make the key start over in the middle of a subkey word.
    // With n = 5 the second word is made of key bytes 4, 0, 1 and 2.
    for (std::size_t n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        Blowfish bf;
        bf.setKey(longKey.data(), n);
        std::uint8_t out[8];
        bf.encrypt(plain.data(), out, 8);
        EXPECT_EQ(toHex(out, 8), byLength[n - 1]);
    }
}

TEST(Blowfish, BlocksAreIndependentAndLengthsChecked)
{
    Blowfish bf;
    // Length 6 leaves out the literal's terminating zero.
    bf.setKey("secret", 6);
    std::uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    bf.encryptInPlace(block, 16);
    EXPECT_EQ(toHex(block, 8), toHex(block + 8, 8)); // code book: equal blocks, equal output

    std::uint8_t buffer[16] = {};
    // 12 is one and a half blocks; the next line covers zero, which divides evenly but is refused
    // as well.
    EXPECT_EQ(lengthError([&] { bf.encrypt(buffer, buffer, 12); }), "Incorrect buffer length");
    EXPECT_EQ(lengthError([&] { bf.decrypt(buffer, buffer, 0); }), "Incorrect buffer length");
    EXPECT_EQ(lengthError([&] { bf.setKey(buffer, 0); }), "Incorrect key length");
}

TEST(Blowfish, KeyBeyond56BytesCountsWithItsFirst56)
{
    std::uint8_t key[60];
    for (int i = 0; i < 60; ++i)
        key[i] = static_cast<std::uint8_t>(i * 13 + 5);
    Blowfish a, b, c;
    a.setKey(key, 60);
    b.setKey(key, 56);
    // Shows that the 56th byte still counts. It is 55 * 13 + 5 = 720, cut to 208, while the
    // 55-byte key wraps around there and uses byte 0, which is 5.
    c.setKey(key, 55);
    std::uint8_t block[8] = {9, 8, 7, 6, 5, 4, 3, 2}, outA[8], outB[8], outC[8];
    a.encrypt(block, outA, 8);
    b.encrypt(block, outB, 8);
    c.encrypt(block, outC, 8);
    EXPECT_EQ(toHex(outA, 8), toHex(outB, 8));
    EXPECT_NE(toHex(outB, 8), toHex(outC, 8));
}

TEST(Blowfish, SealedForm)
{
    Blowfish bf;
    bf.setKey("stored values", 13);
    // `sealed` is length + 32 rounded up to a multiple of 8, and lastPlainByte is the number of
    // bytes added. For 9 that is 41, rounded to 48, with 7 added. 8 and 0 need no padding, and 15
    // needs just the count byte.
    struct Case
    {
        std::size_t length;
        std::size_t sealed;
        int lastPlainByte;
    } cases[] = {{0, 32, 0}, {5, 40, 3}, {8, 40, 0}, {9, 48, 7}, {15, 48, 1}, {100, 136, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        Blowfish::Bytes data(c.length);
        for (std::size_t i = 0; i < c.length; ++i)
            data[i] = static_cast<std::uint8_t>(i + 1);
        const Blowfish::Bytes sealed = bf.seal(data);
        ASSERT_EQ(sealed.size(), c.sealed);
        // Decrypted directly, because open would strip the count byte this test looks at.
        Blowfish::Bytes plain(sealed.size());
        bf.decrypt(sealed.data(), plain.data(), sealed.size());
        EXPECT_EQ(plain.back(), c.lastPlainByte);
        EXPECT_EQ(bf.open(sealed), data);
    }
    EXPECT_TRUE(bf.open({}).empty());
    // Padding that claims more bytes than there are gives nothing.
    Blowfish::Bytes bogus(8, 0xFF);
    // Encrypted first so that open decrypts it back to 0xFF bytes. The last one asks to drop 255 +
    // 32 = 287 bytes of 8.
    bf.encryptInPlace(bogus.data(), bogus.size());
    EXPECT_TRUE(bf.open(bogus).empty());
    // A length that is not whole blocks throws from decrypt; it does not give an empty result as
    // bad padding does.
    EXPECT_EQ(lengthError([&] { bf.open(Blowfish::Bytes(7)); }), "Incorrect buffer length");
}

TEST(Blowfish, SealedTextRoundTrip)
{
    Blowfish bf;
    bf.setKey("k", 1);
    // The last text mixes characters of one, two, three and four UTF-8 bytes; the empty one is
    // sealed as its terminating zero alone.
    for (const wchar_t* text : {L"", L"plain", L"Gr\u00FC\u00DFe \u65E5\u672C \U0001F600"}) {
        const Blowfish::Bytes sealed = bf.sealText(String(text));
        EXPECT_EQ(bf.openText(sealed), String(text));
    }
    // The stored bytes are the UTF-8 text and one terminating zero.
    Blowfish::Bytes plain = bf.open(bf.sealText(String(L"\u00E9")));
    // C3 A9 is the letter in UTF-8. open keeps the zero after it, and only openText takes it off.
    EXPECT_EQ(toHex(plain), "c3a900");
}

TEST(RandomBytes, FillsEveryByte)
{
    // Both start as zeros, so a byte that fillRandom skipped would show up as a zero below.
    std::vector<std::uint8_t> a(4096), b(4096);
    fillRandom(a);
    fillRandom(b);
    EXPECT_NE(a, b);
    // Every byte written: with 4096 bytes, all staying zero is not a chance outcome.
    std::size_t zeros = std::count(a.begin(), a.end(), 0);
    // About 4096 / 256 = 16 zeros are expected by chance, so 100 leaves wide room and still
    // catches a longer unwritten stretch.
    EXPECT_LT(zeros, 100u);
    std::vector<std::uint8_t> none;
    // An empty vector has nothing to compare; the call only has to return without throwing.
    fillRandom(none);
}
