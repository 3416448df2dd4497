#include "gui/windows/InstallerTrust.h"

#include "core/foundation/streams/Stream.h"
#include "core/runtime/crypto/Digest.h"
#include "core/runtime/crypto/Signature.h"
#include "core/runtime/settings/Settings.h"
#include "gui/widgets/App.h"
#include "gui/windows/AppUpdateFeed.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace korr {

namespace {

constexpr std::uint32_t kReadShared = TFileStream::ModeShare | TFileStream::ModeOpenRead;
constexpr std::uint32_t kChunkBytes = 1u << 20;

String notSigned()
{
    return translate("The installer is not signed.");
}

String notTrusted()
{
    return translate("The installer signature is present but not trusted.");
}

String unknownError()
{
    return translate("An unknown error occurred trying to verify the installer signature.");
}

// The signature file's bytes; empty when it is missing or empty, and
// kMaxSignatureBytes + 1 bytes for one that is longer (never verifies).
std::string readSignature(const String& installerPath)
{
    TFileStream file;
    if (!file.tryOpen(installerSignaturePath(installerPath), kReadShared))
        return {};
    const std::uint64_t size =
        std::min<std::uint64_t>(file.size(), SignatureVerifier::kMaxSignatureBytes + 1);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file.read(bytes.data(), static_cast<std::uint32_t>(size));
    return bytes;
}

String pinnedKey(const ISettings& settings)
{
    return settings.value(kInstallerKeySetting, Variant(String())).toString();
}

// Reads the installer once, into the verifier and, when `digest` is given,
// the SHA-256 context.
void readInstaller(const String& path, SignatureVerifier& verifier, sha256::Context* digest)
{
    TFileStream file(path, kReadShared);
    std::vector<std::uint8_t> buffer(kChunkBytes);
    for (std::uint64_t left = file.size(); left > 0;) {
        const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kChunkBytes));
        file.read(buffer.data(), count);
        verifier.update(buffer.data(), count);
        if (digest)
            sha256::update(*digest, buffer.data(), count);
        left -= count;
    }
}

String digestMismatch()
{
    return translate("The downloaded installer does not match the SHA-256 digest of the update.");
}

// Both checks; `expectedDigest` null skips the digest, and a digest that
// does not match sets `digestMatches` false (with a failure status).
InstallerTrustStatus check(const String& path, const String& publicKeyPem,
                           const String* expectedDigest, bool& digestMatches)
{
    digestMatches = true;
    const InstallerTrustStatus notSignedStatus{trust::kNoSignature, trust::kNoSignature};
    const InstallerTrustStatus failedStatus{trust::kNoSignature, trust::kReadFailed};
    try {
        SignatureVerifier verifier(toUtf8String(publicKeyPem));
        switch (verifier.keyState()) {
        case SignatureVerifier::KeyState::Ready:
            break;
        case SignatureVerifier::KeyState::Missing:
            return notSignedStatus;
        default:
            return failedStatus;
        }
        const std::string signature = readSignature(path);
        sha256::Context digest;
        readInstaller(path, verifier, expectedDigest ? &digest : nullptr);
        if (expectedDigest) {
            std::uint8_t bytes[sha256::kDigestSize];
            sha256::final(digest, bytes);
            if (!sameDigest(String::fromUtf8(bytesToHex(bytes, sizeof bytes)), *expectedDigest)) {
                digestMatches = false;
                return {trust::kSubjectNotTrusted, 0};
            }
        }
        if (signature.empty())
            return notSignedStatus;
        if (!verifier.verify(signature.data(), signature.size()))
            return {trust::kSubjectNotTrusted, 0};
        return {trust::kSuccess, 0};
    } catch (...) {
        return failedStatus;
    }
}

bool report(const InstallerTrustStatus& status, bool digestMatches, String& error)
{
    if (!digestMatches) {
        error = digestMismatch();
        return false;
    }
    if (status.status == trust::kSuccess)
        return true;
    error = trustStatusMessage(status);
    return false;
}

} // namespace

String installerSignaturePath(const String& installer)
{
    // An address's query and fragment stay behind the path.
    const std::size_t end = installer.find_first_of(L"?#");
    if (end == String::npos)
        return installer + kInstallerSignatureSuffix;
    String path;
    path += installer.Left(end);
    path += kInstallerSignatureSuffix;
    path += installer.Mid(end);
    return path;
}

String trustStatusText(std::uint32_t status)
{
    int digits = 8;
    if (static_cast<std::int32_t>(status) < 0)
        digits = 16;
    else if (status < 0x100)
        digits = 2;
    else if (status < 0x10000)
        digits = 4;
    static const char hex[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    std::uint64_t value = status;
    for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = hex[value & 0xF];
    return String::fromUtf8(text);
}

String trustStatusMessage(const InstallerTrustStatus& status)
{
    switch (status.status) {
    case trust::kSuccess:
        return String();
    case trust::kNoSignature:
        switch (status.detail) {
        case trust::kNoSignature:
        case trust::kSubjectFormUnknown:
        case trust::kProviderUnknown:
            return notSigned();
        default:
            return unknownError();
        }
    case trust::kExplicitDistrust:
        return translate("The installer signature was explicitly disallowed.");
    case trust::kSubjectNotTrusted:
        return notTrusted();
    case trust::kSecuritySettings:
        return translate("The hash representing the subject or the publisher wasn't explicitly "
                         "trusted by the admin and admin policy has disabled user trust. No "
                         "signature, publisher or timestamp errors.");
    default:
        return translate("Trust verification on the installer file failed with error code %1.")
            .arg(trustStatusText(status.status));
    }
}

InstallerTrustStatus installerTrustStatus(const String& path, const String& publicKeyPem)
{
    bool digestMatches = true;
    return check(path, publicKeyPem, nullptr, digestMatches);
}

bool verifyInstallerSignature(const String& path, String& message)
{
    try {
        return verifyInstaller(path, message);
    } catch (...) {
        // No settings to read the key from: nothing is trusted.
        message = trustStatusMessage({trust::kNoSignature, trust::kReadFailed});
        return false;
    }
}

bool verifyInstaller(const String& path, String& error, const String& publicKeyPem)
{
    bool digestMatches = true;
    const InstallerTrustStatus status = check(path, publicKeyPem, nullptr, digestMatches);
    return report(status, digestMatches, error);
}

bool verifyInstaller(const String& path, String& error, const ISettings& settings)
{
    return verifyInstaller(path, error, pinnedKey(settings));
}

bool verifyInstaller(const String& path, String& error)
{
    return verifyInstaller(path, error, gui::wx::appSettings());
}

bool verifyDownloadedInstaller(const AppUpdateItem& item, String& error, const String& publicKeyPem)
{
    bool digestMatches = true;
    const InstallerTrustStatus status =
        check(item.filePath, publicKeyPem, &item.sha256, digestMatches);
    return report(status, digestMatches, error);
}

bool verifyDownloadedInstaller(const AppUpdateItem& item, String& error, const ISettings& settings)
{
    return verifyDownloadedInstaller(item, error, pinnedKey(settings));
}

} // namespace korr
