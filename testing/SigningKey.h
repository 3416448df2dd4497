#pragma once
// A key pair made at test time, for tests of signature checks: the public key
// as PEM text and signatures (SHA-256) over messages. Header-only; the test
// links OpenSSL's libcrypto (through core_runtime_crypto).
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace korr::testing {

class SigningKey
{
public:
    // "RSA" (2048 bits, or `rsaBits`) or "EC" (P-256).
    explicit SigningKey(const char* type = "EC", unsigned rsaBits = 2048)
    {
        key_ = std::string(type) == std::string("RSA")
                   ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(rsaBits))
                   : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        if (!key_)
            throw std::runtime_error("key generation failed");
    }
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;
    ~SigningKey() { EVP_PKEY_free(key_); }

    std::string publicKeyPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key_);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        std::string pem(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        return pem;
    }

    std::string sign(std::string_view message) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        std::size_t length = 0;
        std::string signature;
        if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key_) == 1 &&
            EVP_DigestSignUpdate(ctx, message.data(), message.size()) == 1 &&
            EVP_DigestSignFinal(ctx, nullptr, &length) == 1) {
            signature.resize(length);
            if (EVP_DigestSignFinal(ctx, reinterpret_cast<unsigned char*>(signature.data()),
                                    &length) == 1)
                signature.resize(length);
            else
                signature.clear();
        }
        EVP_MD_CTX_free(ctx);
        if (signature.empty())
            throw std::runtime_error("signing failed");
        return signature;
    }

private:
    EVP_PKEY* key_ = nullptr;
};

} // namespace korr::testing
