#include "core/runtime/crypto/Aes.h"

#include "core/foundation/base/Exception.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace korr::aes {

namespace {

const EVP_CIPHER* cipherFor(int keyLength)
{
    static const EVP_CIPHER* const aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static const EVP_CIPHER* const aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    const EVP_CIPHER* cipher = keyLength == 16 ? aes128 : aes256;
    if (!cipher)
        throw InternalException("AES: the crypto library has no AES");
    return cipher;
}

// A cipher context for one direction, keyed, without padding.
evp_cipher_ctx_st* makeCipher(const Context& ctx, const std::uint8_t* key, int keyLength,
                              bool encrypt)
{
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    if (!c)
        throw std::bad_alloc();
    if (EVP_CipherInit_ex(c, cipherFor(keyLength), nullptr, key, ctx.chainingValue(),
                          encrypt ? 1 : 0) != 1) {
        EVP_CIPHER_CTX_free(c);
        throw InternalException("AES: the crypto library refused the key");
    }
    EVP_CIPHER_CTX_set_padding(c, 0);
    return c;
}

// Runs whole blocks through a keyed context, starting the chain at `iv`.
void runBlocks(EVP_CIPHER_CTX* c, const std::uint8_t* iv, const void* in, void* out,
               std::size_t blocks)
{
    if (EVP_CipherInit_ex(c, nullptr, nullptr, nullptr, iv, -1) != 1)
        throw InternalException("AES: the crypto library refused the chaining value");
    auto* dst = static_cast<unsigned char*>(out);
    auto* src = static_cast<const unsigned char*>(in);
    // The library takes int lengths: large buffers go in pieces.
    constexpr std::size_t kMaxBlocks = (1u << 30) / kBlockSize;
    while (blocks > 0) {
        std::size_t n = blocks < kMaxBlocks ? blocks : kMaxBlocks;
        int produced = 0;
        if (EVP_CipherUpdate(c, dst, &produced, src, static_cast<int>(n * kBlockSize)) != 1 ||
            produced != static_cast<int>(n * kBlockSize))
            throw InternalException("AES: the crypto library refused a block");
        dst += n * kBlockSize;
        src += n * kBlockSize;
        blocks -= n;
    }
}

} // namespace

Context::~Context()
{
    release();
}

void Context::release()
{
    EVP_CIPHER_CTX_free(encrypt_);
    EVP_CIPHER_CTX_free(decrypt_);
    encrypt_ = decrypt_ = nullptr;
    OPENSSL_cleanse(key_, sizeof key_);
    rounds_ = keyLength_ = 0;
}

void setKey(Context& ctx, const void* key, const void* iv16, int size)
{
    ctx.release();
    std::memcpy(ctx.iv_, iv16, kBlockSize);
    if (size != Aes128 && size != Aes256)
        return;
    ctx.keyLength_ = size == Aes128 ? 16 : 32;
    std::memcpy(ctx.key_, key, ctx.keyLength_);
    ctx.encrypt_ = makeCipher(ctx, ctx.key_, ctx.keyLength_, true);
    ctx.rounds_ = size == Aes128 ? 10 : 14;
}

void prepareDecrypt(Context& ctx)
{
    if (ctx.isSet() && !ctx.decrypt_)
        ctx.decrypt_ = makeCipher(ctx, ctx.key_, ctx.keyLength_, false);
}

bool encryptCbc(Context& ctx, const void* in, void* out, std::size_t length)
{
    if (!ctx.isSet())
        return false;
    const std::size_t blocks = (length + kBlockSize - 1) / kBlockSize;
    if (blocks == 0)
        return true;
    runBlocks(ctx.encrypt_, ctx.iv_, in, out, blocks);
    // The last ciphertext block carries the chain on.
    std::memcpy(ctx.iv_, static_cast<const std::uint8_t*>(out) + (blocks - 1) * kBlockSize,
                kBlockSize);
    return true;
}

bool decryptCbc(Context& ctx, const void* in, void* out, std::size_t length)
{
    if (!ctx.isSet())
        return false;
    prepareDecrypt(ctx);
    const std::size_t blocks = (length + kBlockSize - 1) / kBlockSize;
    if (blocks == 0)
        return true;
    // The last input block carries the chain on; keep it before an in-place
    // call overwrites it.
    std::uint8_t next[kBlockSize];
    std::memcpy(next, static_cast<const std::uint8_t*>(in) + (blocks - 1) * kBlockSize, kBlockSize);
    runBlocks(ctx.decrypt_, ctx.iv_, in, out, blocks);
    std::memcpy(ctx.iv_, next, kBlockSize);
    return true;
}

} // namespace korr::aes
