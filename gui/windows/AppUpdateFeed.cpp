/*
 * Turns the text of an update feed into an AppUpdateItem and supplies the helpers around it:
 * version parsing, the installer's file name and the digest checks. readUpdateItem overwrites only
 * the fields whose elements it finds, so what the caller put in the item beforehand otherwise
 * stays. Digests are compared without regard to case.
 */
#include "gui/windows/AppUpdateFeed.h"

#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/xml/Dom.h"
#include "core/runtime/files/FileHash.h"

#include <climits>
#include <cstdint>

namespace korr {

namespace {

bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// One "%d": blanks, a sign, then at least one digit. False when no number
// starts at `pos`.
bool readNumber(const String& text, std::size_t& pos, int& value)
{
    std::size_t p = pos;
    while (p < text.length() && isBlank(text[p]))
        ++p;
    bool negative = false;
    if (p < text.length() && (text[p] == L'+' || text[p] == L'-')) {
        negative = text[p] == L'-';
        ++p;
    }
    if (p >= text.length() || text[p] < L'0' || text[p] > L'9')
        return false;
    std::int64_t magnitude = 0;
    for (; p < text.length() && text[p] >= L'0' && text[p] <= L'9'; ++p) {
        // Growth stops once the limit is passed, so the 64-bit value cannot overflow, while the
        // loop still consumes the remaining digits. "99999999999" stops at 9999999999 and is then
        // clamped to INT_MAX.
        if (magnitude <= std::int64_t(INT_MAX) + 1)
            magnitude = magnitude * 10 + (text[p] - L'0');
    }
    // The negative range reaches one further: "-2147483648" is exact, while "2147483648" becomes
    // 2147483647.
    if (negative)
        value = magnitude > std::int64_t(INT_MAX) + 1 ? INT_MIN : int(-magnitude);
    else
        value = magnitude > INT_MAX ? INT_MAX : int(magnitude);
    pos = p;
    return true;
}

// The text of the named child element into `field`; a missing element
// leaves the field as it was.
void readElementText(ArchiveXml& archive, const wchar_t* name, String& field)
{
    if (!archive.hasElement(name))
        return;
    String text;
    if (archive.beginElement(name))
        archive.readText(text);
    archive.endElement();
    // An element that is present replaces the field even when no text was read from it.
    field = text;
}

bool keepsInFileName(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'.';
}

String cleanForFileName(const String& text)
{
    String out;
    for (std::size_t i = 0; i < text.length(); ++i) {
        const wchar_t c = text[i];
        // Drops all but ASCII letters, digits, dots and single spaces, so slashes and colons from
        // the feed cannot add a path part. A space is judged by the character before it in the
        // input: "My  App: 2" becomes "My App 2".
        if (keepsInFileName(c))
            out += c;
        else if (c == L' ' && (i == 0 || text[i - 1] != L' '))
            out += c;
    }
    return out;
}

} // namespace

AppUpdateVersion::AppUpdateVersion(const String& text)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (i > 0) {
            // Parsing stops at the first part that does not fit and keeps those already read:
            // "1.2beta.3" sets 1 and 2 and leaves the rest at their initial values.
            if (pos >= text.length() || text[pos] != L'.')
                return;
            ++pos;
        }
        if (!readNumber(text, pos, parts_[i]))
            return;
    }
}

String AppUpdateVersion::shortText() const
{
    return String("%0.%1.%2").arg(parts_[0]).arg(parts_[1]).arg(parts_[2]);
}

void readUpdateItem(const String& text, AppUpdateItem& item)
{
    // Checked before parsing, so an oversized text never reaches the XML reader; a text of exactly
    // the limit is accepted.
    if (text.length() > kMaxUpdateFeedChars)
        throw Exception(translate("The update feed is too large."));
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    // Another root element is no error: the item is left as it came.
    if (!archive.beginElement(L"update")) {
        archive.endElement();
        return;
    }
    readElementText(archive, L"name", item.name);
    readElementText(archive, L"version", item.version);
    readElementText(archive, L"installer", item.installer);
    readElementText(archive, L"sha256", item.sha256);
    // The notes are taken from the DOM as the serialized children, since they may hold nested
    // elements and not just text.
    if (const DomElement* root = archive.dom().rootElement()) {
        if (const DomElement* notes = root->findChild(L"whats_new"))
            item.whatsNew = notes->childrenToString();
    }
    archive.endElement();
}

String installerFileName(const String& name, const String& version)
{
    return String("Setup ") + cleanForFileName(name) + " " + cleanForFileName(version) + " Update" +
           kInstallerExtension;
}

void requireInstallerDigest(const AppUpdateItem& item)
{
    // Only the length is tested; a long enough text that is no digest fails later, when it is
    // compared with the file's.
    if (item.sha256.length() < kMinDigestChars)
        throw Exception(translate("Update did not have sha256 field set"));
}

bool sameDigest(const String& a, const String& b)
{
    // Two empty digests do not match, so a missing one cannot count as equal.
    return !a.empty() && a.lower() == b.lower();
}

String fileSha256Text(const String& path)
{
    const FileHash::Sha256Digest digest = FileHash::sha256File(path);
    return String::fromUtf8(bytesToHex(digest.data(), digest.size()));
}

} // namespace korr
