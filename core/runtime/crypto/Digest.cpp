/*
 * Wraps libcrypto's digest contexts in a copyable owner and builds SHA-256, SHA-1 and HMAC-SHA-256
 * on it. A context is ready once constructed, takes updates, and after final needs init before the
 * next message. For an HMAC, hmacKey feeds the inner pad to the caller's context and the outer pad
 * to the key state; the message then goes to the context, and hmacFinal joins the two.
 */
#include "core/runtime/crypto/Digest.h"

#include "core/foundation/base/Exception.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <new>

namespace korr {

bool equalInConstantTime(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so CRYPTO_memcmp never reads past the shorter view; it goes
    // through all bytes instead of stopping at the first difference.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

// Fetched once: an implicit fetch on every init costs a lookup under a lock.
const EVP_MD* digestOf(bool sha256)
{
    // Both are fetched on the first call and kept for the life of the process. A failed fetch is
    // kept too, so later requests for that algorithm throw as well.
    static const EVP_MD* const sha256Md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    static const EVP_MD* const sha1Md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    const EVP_MD* md = sha256 ? sha256Md : sha1Md;
    if (!md)
        throw InternalException("Digest: the crypto library has no SHA algorithms");
    return md;
}

void check(int result)
{
    if (result != 1)
        throw InternalException("Digest: the crypto library refused a digest operation");
}

} // namespace

void DigestContext::reset()
{
    // Reuses the allocated context and discards whatever it had taken in; algorithm_ must be set
    // by then.
    check(EVP_DigestInit_ex(ctx_, digestOf(algorithm_ == Algorithm::Sha256), nullptr));
}

DigestContext::DigestContext(Algorithm algorithm) : algorithm_(algorithm), ctx_(EVP_MD_CTX_new())
{
    if (!ctx_)
        throw std::bad_alloc();
    reset();
}

DigestContext::DigestContext(const DigestContext& other)
    : algorithm_(other.algorithm_), ctx_(EVP_MD_CTX_new())
{
    if (!ctx_)
        throw std::bad_alloc();
    if (EVP_MD_CTX_copy_ex(ctx_, other.ctx_) != 1) {
        // The destructor does not run for an object whose constructor throws, so the context is
        // freed by hand.
        EVP_MD_CTX_free(ctx_);
        throw InternalException("Digest: the crypto library could not copy a digest");
    }
}

DigestContext& DigestContext::operator=(const DigestContext& other)
{
    if (this != &other) {
        check(EVP_MD_CTX_copy_ex(ctx_, other.ctx_));
        // Follows the state, so that a later reset starts the algorithm that was copied. It
        // changes only once the copy has succeeded.
        algorithm_ = other.algorithm_;
    }
    return *this;
}

DigestContext::~DigestContext()
{
    EVP_MD_CTX_free(ctx_);
}

void DigestContext::update(const void* bytes, std::size_t length)
{
    // An empty piece never reaches the library, so `bytes` may be null when `length` is 0.
    if (length)
        check(EVP_DigestUpdate(ctx_, bytes, length));
}

namespace {

// `out` must have room for the whole digest, 32 or 20 bytes; the size reported back is not used.
void finalDigest(DigestContext& ctx, std::uint8_t* out)
{
    unsigned int size = 0;
    check(EVP_DigestFinal_ex(ctx.native(), out, &size));
}

} // namespace

namespace sha256 {

void init(Context& ctx)
{
    ctx.reset();
}

void update(Context& ctx, const void* bytes, std::size_t length)
{
    ctx.update(bytes, length);
}

void final(Context& ctx, std::uint8_t* out32)
{
    finalDigest(ctx, out32);
}

void sha256(const void* bytes, std::size_t length, std::uint8_t* out32)
{
    Context ctx;
    update(ctx, bytes, length);
    final(ctx, out32);
}

void hmacKey(Context& ctx, const void* key, std::size_t keyLength, HmacKeyState& keyState)
{
    constexpr std::size_t kBlock = 64;
    // Starts as zeros, so a short key or the 32-byte digest of a long one is already padded to 64
    // bytes.
    std::uint8_t block[kBlock] = {};
    if (keyLength > kBlock)
        sha256(key, keyLength, block);
    else if (keyLength)
        std::memcpy(block, key, keyLength);

    // The two pads of RFC 2104: a key byte 0x0B becomes 0x3D for the inner hash and 0x57 for the
    // outer one.
    std::uint8_t pad[kBlock];
    for (std::size_t i = 0; i < kBlock; ++i)
        pad[i] = block[i] ^ 0x36;
    init(ctx);
    update(ctx, pad, kBlock);
    for (std::size_t i = 0; i < kBlock; ++i)
        pad[i] = block[i] ^ 0x5C;
    init(keyState.outer);
    update(keyState.outer, pad, kBlock);

    // Both buffers reveal the key. OPENSSL_cleanse is used because a plain memset before the
    // return could be optimised away.
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(pad, sizeof pad);
}

void hmacFinal(Context& ctx, const HmacKeyState& keyState, std::uint8_t* out32)
{
    std::uint8_t inner[kDigestSize];
    final(ctx, inner);
    // Works on a copy, so keyState stays usable. `ctx` is used up, though: the next message needs
    // one that has taken the inner pad again.
    Context outer(keyState.outer);
    update(outer, inner, kDigestSize);
    final(outer, out32);
}

} // namespace sha256

namespace sha1 {

void init(Context& ctx)
{
    ctx.reset();
}

void update(Context& ctx, const void* bytes, std::size_t length)
{
    ctx.update(bytes, length);
}

void final(Context& ctx, std::uint8_t* out20)
{
    finalDigest(ctx, out20);
}

} // namespace sha1

} // namespace korr
