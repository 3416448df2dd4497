#pragma once
// SHA-256, HMAC-SHA-256 (RFC 2104) and SHA-1, computed by OpenSSL's libcrypto.
// A context takes any number of updates, so streams and mapped files of any
// size are hashed piece by piece without being held in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct evp_md_ctx_st;

namespace korr {

// Whether two secrets (digests, password records, tokens) are equal, in a
// time that depends only on their lengths, never on where they differ.
bool equalInConstantTime(std::string_view a, std::string_view b);

// A digest in progress. Copying copies the state, so a prefix can be shared.
class DigestContext
{
public:
    DigestContext(const DigestContext& other);
    DigestContext& operator=(const DigestContext& other);
    ~DigestContext();

    // Starts a new message.
    void reset();
    void update(const void* bytes, std::size_t length);
    evp_md_ctx_st* native() const { return ctx_; }

protected:
    enum class Algorithm
    {
        Sha256,
        Sha1
    };
    explicit DigestContext(Algorithm algorithm);

private:
    Algorithm algorithm_;
    evp_md_ctx_st* ctx_;
};

namespace sha256 {

constexpr std::size_t kDigestSize = 32;

class Context : public DigestContext
{
public:
    Context() : DigestContext(Algorithm::Sha256) {}
};

// The outer state of an HMAC key; reusable for any number of messages.
class HmacKeyState
{
public:
    Context outer;
};

void init(Context& ctx);
void update(Context& ctx, const void* bytes, std::size_t length);
void final(Context& ctx, std::uint8_t* out32);
void sha256(const void* bytes, std::size_t length, std::uint8_t* out32);

// Prepares the key state and leaves `ctx` ready to take the message; a key
// longer than 64 bytes is replaced by its digest first.
void hmacKey(Context& ctx, const void* key, std::size_t keyLength, HmacKeyState& keyState);
// Finishes the message given to `ctx` and writes its HMAC.
void hmacFinal(Context& ctx, const HmacKeyState& keyState, std::uint8_t* out32);

} // namespace sha256

namespace sha1 {

constexpr std::size_t kDigestSize = 20;

class Context : public DigestContext
{
public:
    Context() : DigestContext(Algorithm::Sha1) {}
};

void init(Context& ctx);
void update(Context& ctx, const void* bytes, std::size_t length);
void final(Context& ctx, std::uint8_t* out20);

} // namespace sha1

} // namespace korr
