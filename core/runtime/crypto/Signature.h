#pragma once
// Checking a detached signature over a message with a public key, by
// OpenSSL's libcrypto. The message goes in piece by piece, so files of any
// size are checked without being held in memory. The digest is SHA-256; the
// key decides the scheme: RSA (PKCS #1 v1.5, at least 2048 bits) or ECDSA
// (a DER-encoded signature).
#include <cstddef>
#include <cstdint>
#include <string_view>

struct evp_md_ctx_st;
struct evp_pkey_st;

namespace korr {

class SignatureVerifier
{
public:
    // Signatures longer than this are refused without being looked at.
    static constexpr std::size_t kMaxSignatureBytes = 16 * 1024;

    enum class KeyState
    {
        Ready,       // the key is usable
        Missing,     // no key text
        Unreadable,  // not a PEM public key
        Unsupported, // neither RSA of 2048 bits or more nor EC
    };

    // `publicKeyPem`: a "PUBLIC KEY" PEM block (SubjectPublicKeyInfo).
    explicit SignatureVerifier(std::string_view publicKeyPem);
    SignatureVerifier(const SignatureVerifier&) = delete;
    SignatureVerifier& operator=(const SignatureVerifier&) = delete;
    ~SignatureVerifier();

    KeyState keyState() const { return keyState_; }

    // The next piece of the message; ignored unless the key is ready.
    void update(const void* bytes, std::size_t length);
    // True only when the key is ready and `signature` is valid for the whole
    // message given so far. Ends the check: further calls give false.
    bool verify(const void* signature, std::size_t length);

private:
    KeyState keyState_ = KeyState::Missing;
    evp_pkey_st* key_ = nullptr;
    evp_md_ctx_st* ctx_ = nullptr;
    bool failed_ = false;
};

} // namespace korr
