#pragma once
// The installer trust check: nothing the updater downloads is started unless
// it passes.
//
// How an installer is trusted here:
// - Its signature is a detached file beside it, fetched beside it: the
//   installer's path (and address) followed by kInstallerSignatureSuffix
//   (installerSignaturePath), holding the raw
//   signature bytes (at most SignatureVerifier::kMaxSignatureBytes).
// - The signature is over the whole installer file with SHA-256, RSA
//   (PKCS #1 v1.5, 2048 bits or more) or ECDSA (DER), as the key says.
// - The publisher's public key is pinned in the application's settings under
//   kInstallerKeySetting, as PEM text ("-----BEGIN PUBLIC KEY-----").
// - A downloaded installer must also have the SHA-256 digest the feed gives;
//   digest and signature are computed in one pass over the same bytes.
#include "core/foundation/base/String.h"

#include <cstdint>

namespace korr {

class ISettings;
struct AppUpdateItem;

inline constexpr const wchar_t* kInstallerSignatureSuffix = L".sig";
inline constexpr const wchar_t* kInstallerKeySetting = L"updates/installer_public_key";

// The statuses of the trust check, numbered as the system's trust
// verification numbers them. The check below answers kTrustSuccess only
// after the signature verified with the pinned key; every other path gives
// a failure status, so nothing unchecked is reported trusted.
namespace trust {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kNoSignature = 0x800B0100;        // TRUST_E_NOSIGNATURE
inline constexpr std::uint32_t kSubjectFormUnknown = 0x800B0003; // TRUST_E_SUBJECT_FORM_UNKNOWN
inline constexpr std::uint32_t kProviderUnknown = 0x800B0001;    // TRUST_E_PROVIDER_UNKNOWN
inline constexpr std::uint32_t kExplicitDistrust = 0x800B0111;   // TRUST_E_EXPLICIT_DISTRUST
inline constexpr std::uint32_t kSubjectNotTrusted = 0x800B0004;  // TRUST_E_SUBJECT_NOT_TRUSTED
inline constexpr std::uint32_t kSecuritySettings = 0x80092026;   // CRYPT_E_SECURITY_SETTINGS
inline constexpr std::uint32_t kUntrustedRoot = 0x800B0109;      // CERT_E_UNTRUSTEDROOT
inline constexpr std::uint32_t kReadFailed = 0x0000001F;         // ERROR_GEN_FAILURE
} // namespace trust

// What the check found: its status and, for kNoSignature, the detail the
// system's last error gives (kNoSignature, kSubjectFormUnknown or
// kProviderUnknown when the file is simply not signed; anything else when
// the check itself could not be made).
struct InstallerTrustStatus
{
    std::uint32_t status = trust::kNoSignature;
    std::uint32_t detail = 0;
};

// The status as the failure message shows it: upper-case hexadecimal
// without prefix, 16 digits when the status is negative as a signed 32-bit
// number, else 2 below 0x100, 4 below 0x10000 and 8 otherwise
// (0x800B010A gives "00000000800B010A", 0x1F "1F").
String trustStatusText(std::uint32_t status);

// The message for a status (translated); empty for kSuccess.
String trustStatusMessage(const InstallerTrustStatus& status);

// The trust check of the installer at `path` against the pinned key.
InstallerTrustStatus installerTrustStatus(const String& path, const String& publicKeyPem);

// True only when the installer's signature is trusted; otherwise false and
// `message` holds the reason (trustStatusMessage). Uses the key pinned in
// the application's settings. Never throws.
bool verifyInstallerSignature(const String& path, String& message);

// The path of the signature that belongs to an installer path or address
// (for an address, the suffix goes at the end of its path, before a query).
String installerSignaturePath(const String& installer);

// True when the installer at `path` carries a valid signature by the pinned
// key. Otherwise `error` gets the reason and the result is false:
// "The installer is not signed." (no key pinned, no signature file or an
// empty one), "The installer signature is present but not trusted." (a
// signature that does not verify with the key), "An unknown error occurred
// trying to verify the installer signature." (a key that cannot be used, an
// installer that cannot be read).
bool verifyInstaller(const String& path, String& error, const String& publicKeyPem);
bool verifyInstaller(const String& path, String& error, const ISettings& settings);
// With the application's settings.
bool verifyInstaller(const String& path, String& error);

// The check of a downloaded installer: the file at the item's filePath must
// have the item's sha256 (any case) and a valid signature. Otherwise `error`
// gets the reason: "The downloaded installer does not match the SHA-256
// digest of the update." or one of verifyInstaller's.
bool verifyDownloadedInstaller(const AppUpdateItem& item, String& error,
                               const String& publicKeyPem);
bool verifyDownloadedInstaller(const AppUpdateItem& item, String& error, const ISettings& settings);

} // namespace korr
