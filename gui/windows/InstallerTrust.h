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

namespace korr {

class ISettings;
struct AppUpdateItem;

inline constexpr const wchar_t* kInstallerSignatureSuffix = L".sig";
inline constexpr const wchar_t* kInstallerKeySetting = L"updates/installer_public_key";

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
