#pragma once
// The update feed and what the updater derives from it, free of the GUI so
// that it runs without a display.
//
// The feed is a small XML document:
//
//   <update>
//     <name>TXv4 Pro</name>
//     <version>4.6.1</version>
//     <installer>https://example.org/setup.run</installer>
//     <sha256>64 hexadecimal digits, either case</sha256>
//     <whats_new><p>Release notes as <b>HTML</b> markup</p></whats_new>
//   </update>
//
// Every element is optional; a missing one leaves its field as it was and
// other elements are ignored. A document whose root is not `update` changes
// nothing (a fresh item stays version 0.0.0.0, never newer). Feed texts longer than
// kMaxUpdateFeedChars are refused before they are parsed.
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korr {

// What one feed describes, and what the updater learns about it.
struct AppUpdateItem
{
    String source;    // the feed address it came from
    String error;     // empty when the item is valid
    String name;      // product name of the download
    String version;   // up to four decimal numbers separated by dots
    String installer; // http or https address of the installer
    String sha256;    // the installer's SHA-256 digest as hexadecimal text
    String filePath;  // where the installer is stored locally
    String whatsNew;  // release notes, HTML
};

// How far an installer download has come.
struct UpdateDownloadSnapshot
{
    std::uint64_t done = 0;
    std::uint64_t total = 0; // 0 while no length is known
    bool complete = false;
    bool alreadyDownloaded = false;
};

struct AppUpdateInfo
{
    std::vector<AppUpdateItem> items; // a check delivers exactly one
    bool manual = false;              // the user asked for this check
};

// A version of four signed numbers, compared part by part from the first.
// Reading takes the numbers in the order "%d.%d.%d.%d" takes them: each may
// have blanks and a sign before its digits, and reading stops at the first
// character that does not fit; the parts not read stay 0. So "4.6-beta" is
// 4.6.0.0. A number beyond the range of int is held at its limit.
class AppUpdateVersion
{
public:
    AppUpdateVersion() = default;
    AppUpdateVersion(int a, int b, int c, int d) : parts_{a, b, c, d} {}
    explicit AppUpdateVersion(const String& text);

    const std::array<int, 4>& parts() const { return parts_; }
    // The first three parts: "4.6.1".
    String shortText() const;

    friend auto operator<=>(const AppUpdateVersion&, const AppUpdateVersion&) = default;

private:
    std::array<int, 4> parts_{};
};

// The feed text that is read at most; a feed is a few kilobytes.
inline constexpr std::size_t kMaxUpdateFeedChars = 1024 * 1024;

// Reads the feed into the item's name, version, installer, sha256 and
// whatsNew (the markup inside `whats_new`, without its own tag). Throws korr::Exception for a text
// over the limit ("The update feed is too large.") and for text that is not XML.
void readUpdateItem(const String& text, AppUpdateItem& item);

// The file name the installer is stored under:
// "Setup <name> <version> Update.run". Name and version keep only ASCII
// letters, digits and '.', and a blank only when the character before it
// (in the text as given) is not a blank, so nothing from the feed can make a
// path of it. The installer is a self-contained executable, hence ".run".
inline constexpr const wchar_t* kInstallerExtension = L".run";
String installerFileName(const String& name, const String& version);

// The digests shorter than this are no digest at all.
inline constexpr std::size_t kMinDigestChars = 32;

// Throws korr::Exception "Update did not have sha256 field set" when the
// item's sha256 is shorter than kMinDigestChars.
void requireInstallerDigest(const AppUpdateItem& item);

// True when the hexadecimal digests are the same, in any case.
bool sameDigest(const String& a, const String& b);

// The SHA-256 of a file as lower-case hexadecimal text. Throws when the
// file cannot be read.
String fileSha256Text(const String& path);

} // namespace korr
