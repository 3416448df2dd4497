/*
 * Builds file names of the form NAME.VERSION.ext and the wildcard filters that match them.
 * composeFileName is the shared core: the fileNameFor overloads, ecuFileExtension and
 * wildcardFilter fetch or adjust the parts and leave the joining to it. wildcardFilter splits an
 * extension list by calling itself per piece, then may multiply the result over blank-padded
 * spellings. The one piece of shared state is an atomic trimming flag, which ecuFileExtension
 * consults and the other composers ignore.
 */
#include "ecu/definition/IdentityFileNames.h"

#include "ecu/definition/EcuIdentity.h"
#include "ecu/definition/Vdf.h"

#include <atomic>
#include <vector>

namespace vellora {

namespace identity_file_names {

constexpr std::size_t kPaddedNameLength = 8;
constexpr std::size_t kPaddedVersionLength = 5;

korr::String withoutLeadingDot(const korr::String& extension)
{
    if (!extension.empty() && extension[0] == L'.')
        return extension.mid(1);
    return extension;
}

// The text, then the text with one blank appended, two, ... while the text
// has at most `maxLength` characters. An empty text or one holding "*" is
// not padded. The text itself is always listed, however long.
std::vector<korr::String> paddedVariants(const korr::String& text, std::size_t maxLength)
{
    std::vector<korr::String> variants{text};
    // Blanks after a "*" would narrow the wildcard, and blanks for an empty part would make
    // composeFileName emit a part that should be left out.
    if (text.empty() || text.find(L'*') != korr::String::npos)
        return variants;
    korr::String padded = text + L' ';
    // With a maximum of 8, "ABCDEF" yields lengths 6, 7 and 8. A text already at or above the
    // maximum skips the loop and stays a single entry.
    while (padded.length() <= maxLength) {
        variants.push_back(padded);
        padded += L' ';
    }
    return variants;
}

} // namespace identity_file_names

korr::String composeFileName(const korr::String& name, const korr::String& version,
                             const korr::String& extension)
{
    const korr::String ext = identity_file_names::withoutLeadingDot(extension);
    if (name.empty() && version.empty())
        return ext;
    korr::String result;
    if (!name.empty())
        result += name + L'.';
    if (!version.empty())
        result += version + L'.';
    result += ext;
    return result;
}

namespace {

// Relaxed ordering is enough because the flag publishes no other data; a reader needs just an
// untorn value.
std::atomic<bool> trimParts{false};

} // namespace

korr::String ecuFileExtension(const korr::String& name, const korr::String& version,
                              const korr::String& extension)
{
    // The flag is read once per call, so a concurrent change cannot leave the name trimmed and the
    // version not.
    if (trimsEcuFileNameParts())
        return composeFileName(name.trimmed(), version.trimmed(), extension);
    return composeFileName(name, version, extension);
}

bool trimsEcuFileNameParts()
{
    return trimParts.load(std::memory_order_relaxed);
}

void setTrimsEcuFileNameParts(bool on)
{
    trimParts.store(on, std::memory_order_relaxed);
}

korr::String fileNameFor(const EcuIdentity& identity, const korr::String& extension)
{
    return composeFileName(korr::String::fromUtf8(identity.name()),
                           korr::String::fromUtf8(identity.version()), extension);
}

korr::String fileNameFor(const Vdf& definition, const korr::String& extension)
{
    return composeFileName(definition.name(), definition.version(), extension);
}

korr::String wildcardFilter(const korr::String& name, const korr::String& version,
                            const korr::String& extensions, bool withPaddedVariants)
{
    using namespace identity_file_names;
    // A piece cut between separators holds no ";" itself, so the recursion goes one level deep.
    // For "a;b" the loop takes "a", moves start to 2, then takes "b" and stops.
    if (extensions.find(L';') != korr::String::npos) {
        // One filter per extension. The caller's padding choice holds for
        // every piece alike.
        korr::String joined;
        std::size_t start = 0;
        bool first = true;
        while (true) {
            const std::size_t end = extensions.find(L';', start);
            const korr::String piece =
                extensions.mid(start, end == korr::String::npos ? -1 : std::ptrdiff_t(end - start));
            if (!first)
                joined += L';';
            joined += wildcardFilter(name, version, piece, withPaddedVariants);
            first = false;
            if (end == korr::String::npos)
                break;
            start = end + 1;
        }
        return joined;
    }

    const korr::String ext = withoutLeadingDot(extensions);
    const bool anyName = name == L"*" && (version == L"*" || version.empty());
    // A "*" name combined with a real version does not end here: "*" and "12" go on to give
    // "*.*.12.ext".
    if (anyName || (name.empty() && version.empty()))
        return korr::String("*.") + ext;
    if (!withPaddedVariants)
        return korr::String("*.") + composeFileName(name, version, ext);

    korr::String result;
    // Name "ABCDEFG" and version "1234" have two variants each, so four filters result: both names
    // with "1234" first, then both with "1234 ".
    for (const korr::String& v : paddedVariants(version, kPaddedVersionLength)) {
        for (const korr::String& n : paddedVariants(name, kPaddedNameLength)) {
            if (!result.empty())
                result += L';';
            result += korr::String("*.") + composeFileName(n, v, ext);
        }
    }
    return result;
}

korr::String wildcardFilterFor(const EcuIdentity& identity, const korr::String& extensions,
                               bool withPaddedVariants)
{
    return wildcardFilter(korr::String::fromUtf8(identity.name()),
                          korr::String::fromUtf8(identity.version()), extensions,
                          withPaddedVariants);
}

} // namespace vellora
