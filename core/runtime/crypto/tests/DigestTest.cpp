/*
 * Checks the SHA-256, SHA-1, HMAC-SHA-256 and GOST digests against published results, along with
 * what callers rely on: feeding in pieces, restarting or copying a context, and comparing strings.
 * The digest tests follow one order: start a context, feed it, finish into a buffer of the
 * digest's exact size, then compare the hex text. The first three tests share kVectors and the
 * later two pick rows by index, so the order of the rows matters: row 1 is "abc" and row 3 is the
 * million-byte message.
 */
#include "core/runtime/crypto/Digest.h"
#include "testing/HexText.h"
#include "core/runtime/crypto/Gost3411.h"

#include <gtest/gtest.h>

#include <string>

using namespace korr;
using korr::testing::toHex;

namespace {

struct Vector
{
    std::string message;
    std::string sha256;
    std::string sha1;
};

// 56 bytes, one more than the 55 that fit in a 64-byte block beside the 0x80 byte and the 8-byte
// length, so the padding spills into a second block. It must stay above kVectors, which copies it
// while being initialised.
const std::string kLong = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// FIPS 180 examples.
const Vector kVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {kLong, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0",
     "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

// Takes the one-call form of the digest; the other SHA-256 tests go through a context, so both
// ways in are covered.
std::string sha256Hex(const std::string& message)
{
    std::uint8_t out[32];
    sha256::sha256(message.data(), message.size(), out);
    return toHex(out, 32);
}

} // namespace

TEST(Digests, PublishedVectors)
{
    for (const auto& v : kVectors) {
        // Only the first 20 characters, or a failure would print a million of them.
        SCOPED_TRACE(v.message.substr(0, 20));
        EXPECT_EQ(sha256Hex(v.message), v.sha256);

        sha1::Context ctx;
        sha1::init(ctx);
        // SHA-1 goes through its context calls here, with the whole message in a single update;
        // the empty message is a zero-length update.
        sha1::update(ctx, v.message.data(), v.message.size());
        std::uint8_t out[20];
        sha1::final(ctx, out);
        EXPECT_EQ(toHex(out, 20), v.sha1);
    }
}

TEST(Digests, PiecesOfAnySizeGiveTheWholeDigest)
{
    // A million bytes is 15625 whole blocks, so each piece size loops many times. Sizes that do
    // not divide it end in a short piece: 55 leaves 45 bytes, 63 leaves 1, 65 leaves 40 and 4096
    // leaves 576.
    const std::string& message = kVectors[3].message;
    // Sizes around the 64-byte block: 63 and 65 move the block boundary through the piece a byte
    // at a time, 64 keeps to it, and 4096 hands over 64 blocks in one call.
    for (std::size_t piece : {1u, 55u, 63u, 64u, 65u, 4096u}) {
        SCOPED_TRACE(piece);
        sha256::Context a;
        sha1::Context b;
        sha256::init(a);
        sha1::init(b);
        for (std::size_t at = 0; at < message.size(); at += piece) {
            const std::size_t n = std::min(piece, message.size() - at);
            sha256::update(a, message.data() + at, n);
            sha1::update(b, message.data() + at, n);
        }
        std::uint8_t outA[32], outB[20];
        sha256::final(a, outA);
        sha1::final(b, outB);
        EXPECT_EQ(toHex(outA, 32), kVectors[3].sha256);
        EXPECT_EQ(toHex(outB, 20), kVectors[3].sha1);
    }
}

TEST(Digests, ContextRestartsAndCopiesItsState)
{
    sha256::Context ctx;
    sha256::update(ctx, "xyz", 3);
    sha256::init(ctx); // a restart forgets what came before
    sha256::update(ctx, "a", 1);
    // Copied with one byte fed, so the copy has to carry the partly filled block as well as the
    // running state. Both contexts then take "bc" on their own and must end at the digest of
    // "abc"; a shared buffer would show as a wrong result in one of them.
    sha256::Context copy(ctx);
    sha256::update(ctx, "bc", 2);
    sha256::update(copy, "bc", 2);
    std::uint8_t a[32], b[32];
    sha256::final(ctx, a);
    sha256::final(copy, b);
    EXPECT_EQ(toHex(a, 32), kVectors[1].sha256);
    EXPECT_EQ(toHex(b, 32), kVectors[1].sha256);
}

// RFC 4231 test cases 1, 2, 6 and 7 (6 and 7 have keys longer than a block).
TEST(Digests, HmacSha256PublishedVectors)
{
    struct Case
    {
        std::string key;
        std::string data;
        std::string mac;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        sha256::Context ctx;
        sha256::HmacKeyState key;
        // hmacKey both prepares the context for the data and fills the key state. The data goes in
        // through the plain update, and hmacFinal needs that key state again for the outer hash.
        sha256::hmacKey(ctx, c.key.data(), c.key.size(), key);
        sha256::update(ctx, c.data.data(), c.data.size());
        std::uint8_t mac[32];
        sha256::hmacFinal(ctx, key, mac);
        EXPECT_EQ(toHex(mac, 32), c.mac);

        // The key state serves a second message after the context is keyed again.
        sha256::HmacKeyState again;
        // The context has just been finished and gets no init here, so hmacKey has to start it
        // afresh.
        sha256::hmacKey(ctx, c.key.data(), c.key.size(), again);
        sha256::update(ctx, c.data.data(), c.data.size());
        // Finishes with the first key state, not with `again`: the MAC would differ if the first
        // hmacFinal had altered it.
        sha256::hmacFinal(ctx, key, mac);
        EXPECT_EQ(toHex(mac, 32), c.mac);
    }
}

TEST(Digests, HmacLongKeyEqualsItsDigestAsKey)
{
    // 100 bytes, more than the 64-byte block, so HMAC hashes the key first. The fill gives 1, 8,
    // 15 and so on modulo 256, with no value twice, so a lost or misplaced key byte changes the
    // result.
    std::string key(100, '\0');
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<char>(i * 7 + 1);
    std::uint8_t hashedKey[32];
    sha256::sha256(key.data(), key.size(), hashedKey);

    // Takes a bare pointer and length, so that the text key and the raw 32-byte digest go through
    // the same steps.
    auto mac = [](const void* k, std::size_t n) {
        sha256::Context ctx;
        sha256::HmacKeyState state;
        sha256::hmacKey(ctx, k, n, state);
        sha256::update(ctx, "message", 7);
        std::uint8_t out[32];
        sha256::hmacFinal(ctx, state, out);
        return toHex(out, 32);
    };
    EXPECT_EQ(mac(key.data(), key.size()), mac(hashedKey, 32));
}

// Secrets compare by every byte, also past a zero byte, and by length.
TEST(Digests, ConstantTimeEquality)
{
    using namespace std::string_literals;
    // The rows with a zero byte need the s suffix: a plain literal would end at the zero, leaving
    // "a" on both sides, and the pair would count as equal.
    const struct
    {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"", "", true},
        {"0$salt$abc", "0$salt$abc", true},
        {"0$salt$abc", "0$salt$abd", false},
        {"a\0b"s, "a\0c"s, false},
        {"abc", "abcd", false},
        {"abc", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(equalInConstantTime(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// GOST R 34.11-94 with the test parameter set: the examples of RFC 5831 and
// other published ones, digests written as bytes.
TEST(Gost3411, PublishedVectors)
{
    struct Case
    {
        std::string message;
        std::string digest;
    };
    // The lengths fall on both sides of the 32-byte block: empty, shorter, exactly 32, 50, exactly
    // four blocks, and a million bytes.
    const Case cases[] = {
        {"", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
        {"a", "d42c539e367c66e9c88a801f6649349c21871b4344c6a573f849fdce62f314dd"},
        {"abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
        {"message digest", "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
        {"The quick brown fox jumps over the lazy dog",
         "77b7fa410c9ac58a25f49bca7d0468c9296529315eaca76bd1a10f376d1f4294"},
        {"This is message, length=32 bytes",
         "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
        {"Suppose the original message has length = 50 bytes",
         "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
        {std::string(128, 'U'), "53a3a3ed25180cef0c1d85a074273e551c25660a87062a52d926a9e8fe5733a4"},
        {std::string(1000000, 'a'),
         "5c00ccc2734cdd3332d3d4749576e3c1a7dbaf0e7ea74e9fa602413c90a129fa"},
    };
    // One object serves all the rows, so reset has to clear what the message before it left
    // behind.
    Gost3411 gost;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 20));
        std::uint8_t out[32];
        gost.reset();
        gost.update(c.message.data(), c.message.size());
        gost.final(out);
        EXPECT_EQ(toHex(out, 32), c.digest);

        // Fed in uneven pieces.
        gost.reset();
        // 7 does not divide the 32-byte block, so blocks get filled across calls: the 32-byte
        // message arrives as 7, 7, 7, 7 and 4. For the empty message the loop does not run and
        // final follows reset directly.
        for (std::size_t at = 0; at < c.message.size(); at += 7)
            gost.update(c.message.data() + at, std::min<std::size_t>(7, c.message.size() - at));
        gost.final(out);
        EXPECT_EQ(toHex(out, 32), c.digest);
    }
}

TEST(Gost3411, DigestText)
{
    // Each word is printed as upper-case hex without leading zeros, so the text has no fixed
    // width: 10 gives "A" and 0x0000ABCD gives "ABCD".
    const std::uint32_t words[8] = {10, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Gost3411::digestText(words), String(L"A 0 0 0 0 0 0 0"));
    const std::uint32_t mixed[8] = {0xFFFFFFFF, 0x0000ABCD, 1, 0x10, 0, 0x80000000, 7, 0xDEAD};
    EXPECT_EQ(Gost3411::digestText(mixed), String(L"FFFFFFFF ABCD 1 10 0 80000000 7 DEAD"));
}
