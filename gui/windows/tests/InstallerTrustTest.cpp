/*
 * Checks that an installer is trusted only when the signature file beside it verifies against a
 * pinned public key, and which message a refusal gives. The fixture writes a signed installer into
 * a temporary folder and pins its key in in-memory settings. The table cases then change at most
 * one part of that state and run the whole check on it. A download must match the feed's digest as
 * well. The last tests need no files: they map status values to messages, numbers to hexadecimal
 * text and installer paths to signature paths.
 */
#include "gui/windows/InstallerTrust.h"

#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/windows/AppUpdateFeed.h"
#include "testing/SigningKey.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using namespace korr;
using korr::testing::SigningKey;

namespace {

const String kNotSigned("The installer is not signed.");
const String kNotTrusted("The installer signature is present but not trusted.");
const String kUnknown("An unknown error occurred trying to verify the installer signature.");
// 300026 bytes: 10 for the first line, 16 for the second and 300000 of filler. Two table cases
// alter only the very end, so a check that stopped reading early would miss them.
const std::string kInstaller = "#!/bin/sh\necho installing\n" + std::string(300000, 'p');

using korr::testing::writeFile;

// An installer and its signature in a folder of their own, and a key pinned
// in the settings.
class InstallerTrust : public ::testing::Test
{
public:
    // installer_ has to be set first, because path() and signature() derive from it. Afterwards
    // file, signature and pinned key agree, so a test starts from a trusted installer and must
    // break something itself.
    void SetUp() override
    {
        installer_ = folder_ / "Setup TX 4.6 Update.run";
        writeFile(installer_, kInstaller);
        writeFile(signature(), key_.sign(kInstaller));
        settings_.setValue(kInstallerKeySetting, Variant(String::fromUtf8(key_.publicKeyPem())));
    }

public:
    String path() const { return String::fromUtf8(installer_.string()); }
    std::filesystem::path signature() const { return installer_.string() + ".sig"; }

    korr::testing::TempDir folder_;
    std::filesystem::path installer_;
    SigningKey key_;
    MemorySettings settings_;
};

struct TrustCase
{
    const char* what;
    // Runs after SetUp() and alters the fixture's files or settings in place. The second argument
    // is a fresh key that is pinned nowhere.
    std::function<void(InstallerTrust&, SigningKey&)> change;
    String expectedError; // empty: trusted
};

// The parameter is an index into trustCases(), so it must stay below the size of that list.
class InstallerTrustCases : public InstallerTrust, public ::testing::WithParamInterface<int>
{};

// Built on the first call and then shared, so the range of indexes and the tests see the same
// list. A missing key, or a missing or empty signature, counts as not signed; a signature that
// does not verify counts as not trusted; an unusable key or an absent installer is an unknown
// error.
const std::vector<TrustCase>& trustCases()
{
    static const std::vector<TrustCase> cases = {
        {"signed by the pinned key", [](InstallerTrust&, SigningKey&) {}, String()},
        {"no key pinned",
         [](InstallerTrust& t, SigningKey&) { t.settings_.remove(kInstallerKeySetting); },
         kNotSigned},
        {"no signature file",
         [](InstallerTrust& t, SigningKey&) { std::filesystem::remove(t.signature()); },
         kNotSigned},
        {"an empty signature file",
         [](InstallerTrust& t, SigningKey&) { writeFile(t.signature(), ""); }, kNotSigned},
        {"signed by another key",
         [](InstallerTrust& t, SigningKey& other) {
             writeFile(t.signature(), other.sign(kInstaller));
         },
         kNotTrusted},
        {"changed after signing",
         [](InstallerTrust& t, SigningKey&) { writeFile(t.installer_, kInstaller + "x"); },
         kNotTrusted},
        {"cut short after signing",
         [](InstallerTrust& t, SigningKey&) {
             writeFile(t.installer_, kInstaller.substr(0, kInstaller.size() - 1));
         },
         kNotTrusted},
        {"a signature cut short",
         [](InstallerTrust& t, SigningKey&) {
             const std::string signature = t.key_.sign(kInstaller);
             writeFile(t.signature(), signature.substr(0, signature.size() - 1));
         },
         kNotTrusted},
        {"an oversized signature",
         [](InstallerTrust& t, SigningKey&) { writeFile(t.signature(), std::string(70000, 'z')); },
         kNotTrusted},
        {"a pinned key that is no key",
         [](InstallerTrust& t, SigningKey&) {
             t.settings_.setValue(kInstallerKeySetting, Variant(String("not a key")));
         },
         kUnknown},
        {"no installer file",
         [](InstallerTrust& t, SigningKey&) { std::filesystem::remove(t.installer_); }, kUnknown},
    };
    return cases;
}

TEST_P(InstallerTrustCases, TrustsOnlyAFileSignedByThePinnedKey)
{
    const TrustCase& c = trustCases()[GetParam()];
    SigningKey other;
    // The change must come before both checks, which look at the files and the setting as they are
    // when called. An empty expected error stands for trusted, so one field decides both the
    // result and the text.
    c.change(*this, other);
    String error;
    EXPECT_EQ(verifyInstaller(path(), error, settings_), c.expectedError.empty()) << c.what;
    EXPECT_EQ(error, c.expectedError) << c.what;

    // The status behind the message: success only for the trusted file.
    const String pinned = settings_.value(kInstallerKeySetting, Variant(String())).toString();
    const InstallerTrustStatus status = installerTrustStatus(path(), pinned);
    EXPECT_EQ(status.status == trust::kSuccess, c.expectedError.empty()) << c.what;
    EXPECT_EQ(trustStatusMessage(status), c.expectedError) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallerTrustCases,
                         ::testing::Range(0, static_cast<int>(trustCases().size())));

TEST_F(InstallerTrust, AcceptsRsaKeysToo)
{
    const SigningKey rsa("RSA");
    // Replaces the fixture's signature while the settings still pin the other key. The overload
    // used below takes the key text itself, so success depends on that key and not on the
    // settings.
    writeFile(signature(), rsa.sign(kInstaller));
    String error;
    EXPECT_TRUE(verifyInstaller(path(), error, String::fromUtf8(rsa.publicKeyPem()))) << error;
}

TEST_F(InstallerTrust, ADownloadNeedsTheFeedsDigestAsWellAsTheSignature)
{
    AppUpdateItem item;
    item.filePath = path();
    // Upper case here and the unchanged text further down both get past the digest comparison, so
    // a feed may write its digest in either case.
    item.sha256 = fileSha256Text(path()).Upper();
    String error;
    EXPECT_TRUE(verifyDownloadedInstaller(item, error, settings_)) << error;

    // Validly signed, but not the file the feed describes.
    item.sha256 = String(64, L'0');
    // A SHA-256 digest is 32 bytes, or 64 hexadecimal digits, so this one has the right length and
    // fails on its value.
    EXPECT_FALSE(verifyDownloadedInstaller(item, error, settings_));
    EXPECT_EQ(error,
              String("The downloaded installer does not match the SHA-256 digest of the update."));
    // An item without a digest is refused although the signature is still valid: leaving the
    // digest out does not switch the comparison off.
    item.sha256.clear();
    EXPECT_FALSE(verifyDownloadedInstaller(item, error, settings_));

    // The right file without a signature.
    item.sha256 = fileSha256Text(path());
    std::filesystem::remove(signature());
    EXPECT_FALSE(verifyDownloadedInstaller(item, error, settings_));
    // This text, rather than the one about the digest, shows that the digest matched and the
    // signature check refused the file.
    EXPECT_EQ(error, kNotSigned);
}

TEST_F(InstallerTrust, TheApplicationsCheckNeverTrustsAnUnpinnedSignature)
{
    // Whatever the application's settings hold, this file's key is in none.
    String message;
    EXPECT_FALSE(verifyInstallerSignature(path(), message));
    EXPECT_TRUE(message == kNotSigned || message == kNotTrusted || message == kUnknown) << message;
}

// The width grows in steps of whole bytes: two digits up to 0xFF, four up to 0xFFFF, eight up to
// 0x7FFFFFFF and sixteen from 0x80000000 on. Zero still gives two digits.
TEST(TrustStatusText, PaddedHexadecimalByRange)
{
    const struct
    {
        std::uint32_t status;
        const char* text;
    } cases[] = {
        {0x800B010A, "00000000800B010A"},
        {0x1F, "1F"},
        {0, "00"},
        {0xFF, "FF"},
        {0x100, "0100"},
        {0xFFFF, "FFFF"},
        {0x10000, "00010000"},
        {0x7FFFFFFF, "7FFFFFFF"},
        {0x80000000, "0000000080000000"},
        {0xFFFFFFFF, "00000000FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trustStatusText(c.status), String(c.text)) << c.status;
}

// The second value of the pair matters for kNoSignature: three reasons mean not signed, while 0 or
// a failed read gives the unknown error. A status without a text of its own is printed through the
// padded hexadecimal form, so 0x800B010A appears with sixteen digits.
TEST(TrustStatusMessage, EachStatusItsMessage)
{
    const struct
    {
        InstallerTrustStatus status;
        String message;
    } cases[] = {
        {{trust::kSuccess, 0}, String()},
        {{trust::kNoSignature, trust::kNoSignature}, kNotSigned},
        {{trust::kNoSignature, trust::kSubjectFormUnknown}, kNotSigned},
        {{trust::kNoSignature, trust::kProviderUnknown}, kNotSigned},
        {{trust::kNoSignature, 0}, kUnknown},
        {{trust::kNoSignature, trust::kReadFailed}, kUnknown},
        {{trust::kExplicitDistrust, 0},
         String("The installer signature was explicitly disallowed.")},
        {{trust::kSubjectNotTrusted, 0}, kNotTrusted},
        {{trust::kSecuritySettings, 0},
         String("The hash representing the subject or the publisher wasn't explicitly trusted by "
                "the admin and admin policy has disabled user trust. No signature, publisher or "
                "timestamp errors.")},
        {{0x800B010A, 0},
         String(
             "Trust verification on the installer file failed with error code 00000000800B010A.")},
        {{0x1F, 0}, String("Trust verification on the installer file failed with error code 1F.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.status);
        EXPECT_EQ(trustStatusMessage(c.status), c.message);
    }
}

// The suffix belongs to the path, so in a URL it goes before the query and the fragment:
// `Setup.run?v=4.6#top` becomes `Setup.run.sig?v=4.6#top`. Appended at the very end it would land
// in the fragment and the installer itself would be fetched again.
TEST(InstallerSignaturePath, SitsBesideTheInstaller)
{
    EXPECT_EQ(installerSignaturePath(String("https://example.org/Setup.run")),
              String("https://example.org/Setup.run.sig"));
    EXPECT_EQ(installerSignaturePath(String("https://example.org/Setup.run?v=4.6#top")),
              String("https://example.org/Setup.run.sig?v=4.6#top"));
    EXPECT_EQ(installerSignaturePath(String("/home/u/Downloads/Setup TX 4.6 Update.run")),
              String("/home/u/Downloads/Setup TX 4.6 Update.run.sig"));
}

} // namespace
