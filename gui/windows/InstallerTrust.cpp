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

// Both checks; `expectedDigest` empty skips the digest.
bool check(const String& path, String& error, const String& publicKeyPem,
           const String* expectedDigest)
{
    try {
        SignatureVerifier verifier(toUtf8String(publicKeyPem));
        switch (verifier.keyState()) {
        case SignatureVerifier::KeyState::Ready:
            break;
        case SignatureVerifier::KeyState::Missing:
            error = notSigned();
            return false;
        default:
            error = unknownError();
            return false;
        }
        const std::string signature = readSignature(path);
        sha256::Context digest;
        readInstaller(path, verifier, expectedDigest ? &digest : nullptr);
        if (expectedDigest) {
            std::uint8_t bytes[sha256::kDigestSize];
            sha256::final(digest, bytes);
            if (!sameDigest(String::fromUtf8(bytesToHex(bytes, sizeof bytes)), *expectedDigest)) {
                error = translate(
                    "The downloaded installer does not match the SHA-256 digest of the update.");
                return false;
            }
        }
        if (signature.empty()) {
            error = notSigned();
            return false;
        }
        if (!verifier.verify(signature.data(), signature.size())) {
            error = notTrusted();
            return false;
        }
        return true;
    } catch (const std::exception&) {
        error = unknownError();
        return false;
    }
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

bool verifyInstaller(const String& path, String& error, const String& publicKeyPem)
{
    return check(path, error, publicKeyPem, nullptr);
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
    return check(item.filePath, error, publicKeyPem, &item.sha256);
}

bool verifyDownloadedInstaller(const AppUpdateItem& item, String& error, const ISettings& settings)
{
    return verifyDownloadedInstaller(item, error, pinnedKey(settings));
}

} // namespace korr
