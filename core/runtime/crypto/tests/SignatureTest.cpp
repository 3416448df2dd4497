/*
 * Checks SignatureVerifier with EC and RSA keys made by the tests themselves. A verifier is built
 * from a public key in PEM form, fed the message through update and asked once for its verdict;
 * keyState tells beforehand whether the key can be used.
 */
#include "core/runtime/crypto/Signature.h"
#include "testing/SigningKey.h"

#include <gtest/gtest.h>

#include <string>

using korr::SignatureVerifier;
using korr::testing::SigningKey;

namespace {

bool check(const std::string& pem, const std::string& message, const std::string& signature)
{
    SignatureVerifier verifier(pem);
    // In two pieces, as a file is read.
    verifier.update(message.data(), message.size() / 2);
    // The second piece takes the odd byte: 100001 bytes go in as 50000 and 50001.
    verifier.update(message.data() + message.size() / 2, message.size() - message.size() / 2);
    return verifier.verify(signature.data(), signature.size());
}

class SignatureByKeyType : public ::testing::TestWithParam<const char*>
{};

TEST_P(SignatureByKeyType, AcceptsOnlyTheSignedMessageAndTheSigningKey)
{
    const SigningKey key(GetParam());
    // Same type as the signing key, so the refusal below comes from the key itself and not from a
    // mismatch of algorithms.
    const SigningKey other(GetParam());
    const std::string message(100000, 'x');
    const std::string signature = key.sign(message);

    EXPECT_TRUE(check(key.publicKeyPem(), message, signature));
    EXPECT_FALSE(check(other.publicKeyPem(), message, signature));
    EXPECT_FALSE(check(key.publicKeyPem(), message + "y", signature));
    std::string flipped = signature;
    // One bit in the middle changes while the length stays the same, so the signature cannot be
    // refused for its size.
    flipped[flipped.size() / 2] ^= 0x01;
    EXPECT_FALSE(check(key.publicKeyPem(), message, flipped));
    EXPECT_FALSE(check(key.publicKeyPem(), message, ""));
}

INSTANTIATE_TEST_SUITE_P(Keys, SignatureByKeyType, ::testing::Values("EC", "RSA"));

TEST(Signature, KeyStates)
{
    EXPECT_EQ(SignatureVerifier("").keyState(), SignatureVerifier::KeyState::Missing);
    // The PEM frame is whole but its body is no key, which is told apart from having no text at
    // all.
    EXPECT_EQ(SignatureVerifier("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n")
                  .keyState(),
              SignatureVerifier::KeyState::Unreadable);
    // This key can be read, but 1024 bits are too few for it to be accepted.
    const SigningKey weak("RSA", 1024);
    EXPECT_EQ(SignatureVerifier(weak.publicKeyPem()).keyState(),
              SignatureVerifier::KeyState::Unsupported);
    const SigningKey ec("EC");
    EXPECT_EQ(SignatureVerifier(ec.publicKeyPem()).keyState(), SignatureVerifier::KeyState::Ready);
}

TEST(Signature, GivesOneVerdictAndRefusesOversizedSignatures)
{
    const SigningKey key;
    const std::string signature = key.sign("abc");
    SignatureVerifier verifier(key.publicKeyPem());
    verifier.update("abc", 3);
    EXPECT_TRUE(verifier.verify(signature.data(), signature.size()));
    // The same valid signature is refused the second time: each message needs a new verifier.
    EXPECT_FALSE(verifier.verify(signature.data(), signature.size()));

    SignatureVerifier big(key.publicKeyPem());
    const std::string huge(SignatureVerifier::kMaxSignatureBytes + 1, '\0');
    EXPECT_FALSE(big.verify(huge.data(), huge.size()));
}

} // namespace
