#pragma once
// AES-128 and AES-256 (FIPS-197) in cipher-block chaining, computed by
// OpenSSL's libcrypto. Padding is the caller's: every call works on whole
// 16-byte blocks.
#include <cstddef>
#include <cstdint>

struct evp_cipher_ctx_st;

namespace korr::aes {

enum KeySize : int
{
    Aes128 = 0, // 16-byte key, 10 rounds
    Aes256 = 1, // 32-byte key, 14 rounds
};

constexpr std::size_t kBlockSize = 16;

// A key and the chaining value. Consecutive calls continue one chain.
class Context
{
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context();

    // False until setKey was given a supported key size.
    bool isSet() const { return rounds_ != 0; }
    int rounds() const { return rounds_; }
    const std::uint8_t* chainingValue() const { return iv_; }

private:
    friend void setKey(Context&, const void*, const void*, int);
    friend void prepareDecrypt(Context&);
    friend bool encryptCbc(Context&, const void*, void*, std::size_t);
    friend bool decryptCbc(Context&, const void*, void*, std::size_t);
    void release();

    int rounds_ = 0;
    int keyLength_ = 0;
    std::uint8_t key_[32] = {};
    std::uint8_t iv_[kBlockSize] = {};
    evp_cipher_ctx_st* encrypt_ = nullptr;
    evp_cipher_ctx_st* decrypt_ = nullptr;
};

// `size` selects the key length (KeySize); any other value leaves the
// context unset, and the ciphers then refuse to work. The IV becomes the
// chaining value.
void setKey(Context& ctx, const void* key, const void* iv16, int size);
// Prepares the decryption schedule; decryptCbc does so itself when needed.
void prepareDecrypt(Context& ctx);
// Process ceil(length / 16) blocks: the buffers must hold that many whole
// blocks. `in` and `out` may be the same buffer. False when no key is set.
bool encryptCbc(Context& ctx, const void* in, void* out, std::size_t length);
bool decryptCbc(Context& ctx, const void* in, void* out, std::size_t length);

} // namespace korr::aes
