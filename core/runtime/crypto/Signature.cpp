/*
 * Runs one signature check as a small state machine. The constructor parses the key and settles
 * keyState_; update feeds the digest only in the Ready state, and verify gives a single verdict.
 * Library errors end up in keyState_ or failed_, and the error queue is cleared so that they don't
 * surface in unrelated OpenSSL calls.
 */
#include "core/runtime/crypto/Signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>

namespace korr {

namespace {

constexpr int kMinRsaBits = 2048;

} // namespace

SignatureVerifier::SignatureVerifier(std::string_view publicKeyPem)
{
    if (publicKeyPem.empty())
        return;
    // Set ahead of the parsing, so each early return below reports it; an empty text has already
    // left with Missing.
    keyState_ = KeyState::Unreadable;
    if (publicKeyPem.size() > INT_MAX)
        return;
    BIO* bio = BIO_new_mem_buf(publicKeyPem.data(), static_cast<int>(publicKeyPem.size()));
    if (!bio)
        return;
    key_ = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ERR_clear_error();
    if (!key_)
        return;
    const int type = EVP_PKEY_get_base_id(key_);
    const bool rsa = type == EVP_PKEY_RSA && EVP_PKEY_get_bits(key_) >= kMinRsaBits;
    if (!rsa && type != EVP_PKEY_EC) {
        keyState_ = KeyState::Unsupported;
        return;
    }
    ctx_ = EVP_MD_CTX_new();
    if (!ctx_ || EVP_DigestVerifyInit(ctx_, nullptr, EVP_sha256(), nullptr, key_) != 1) {
        ERR_clear_error();
        keyState_ = KeyState::Unsupported;
        return;
    }
    keyState_ = KeyState::Ready;
}

SignatureVerifier::~SignatureVerifier()
{
    // Both free functions accept null, which covers every early return of the constructor.
    EVP_MD_CTX_free(ctx_);
    EVP_PKEY_free(key_);
}

void SignatureVerifier::update(const void* bytes, std::size_t length)
{
    if (keyState_ != KeyState::Ready || failed_ || length == 0)
        return;
    if (EVP_DigestVerifyUpdate(ctx_, bytes, length) != 1) {
        ERR_clear_error();
        failed_ = true;
    }
}

bool SignatureVerifier::verify(const void* signature, std::size_t length)
{
    if (keyState_ != KeyState::Ready || failed_)
        return false;
    // Set before the length check, so a signature refused for its size ends the check too.
    failed_ = true; // one verdict per message
    if (length == 0 || length > kMaxSignatureBytes)
        return false;
    const int result =
        EVP_DigestVerifyFinal(ctx_, static_cast<const unsigned char*>(signature), length);
    ERR_clear_error();
    // Compared with 1 because the library may also return a negative value, which would convert to
    // true.
    return result == 1;
}

} // namespace korr
