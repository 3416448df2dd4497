/*
 * Maps version ids to header texts and back. Recognition has no table of its own: it walks the ids
 * with nextVdfVersionId, builds the text of each and compares it with the header, so the walk and
 * vdfVersionNumber must agree on which ids exist. The exceptions carry translated messages for
 * archives that cannot be read.
 */
#include "ecu/objects/VdfVersion.h"

#include <cstdio>
#include <cstring>

namespace vellora {

std::optional<std::string> vdfHeaderText(std::int32_t id)
{
    const std::string number = vdfVersionNumber(id);
    if (number.empty())
        return std::nullopt;
    return "KORR INI File V" + number;
}

std::string vdfVersionNumber(std::int32_t id)
{
    char text[16];
    if (id == vdfversion::kV200)
        return "2.00";
    if (id == vdfversion::kCurrent)
        return "4.00";
    // The minor number is the id less one: id 1 gives "3.00" and id 14 gives "3.13". Id 15 is left
    // out, and 16 continues with "3.15".
    if (id >= 1 && id <= 14) {
        std::snprintf(text, sizeof text, "3.%02d", int(id - 1));
        return text;
    }
    if (id >= 16 && id <= vdfversion::kLatest) {
        std::snprintf(text, sizeof text, "3.%02d", int(id - 1));
        return text;
    }
    return {};
}

korr::String vdfHeaderString(const std::uint8_t* bytes, std::size_t length)
{
    // Latin-1 maps every byte to the character of the same code, the ASCII
    // bytes included.
    std::wstring text(length, L'\0');
    // The bytes are unsigned, so 0xE9 becomes character 0xE9 and not a negative value.
    for (std::size_t i = 0; i < length; ++i)
        text[i] = wchar_t(bytes[i]);
    return korr::String(text);
}

std::int32_t nextVdfVersionId(std::int32_t id)
{
    if (id >= 0 && id <= 13)
        return id + 1;
    // Steps over 15, the gap in the numbering.
    if (id == 14 || id == 15)
        return 16;
    if (id >= 16 && id <= 34)
        return id + 1;
    if (id >= vdfversion::kCurrent)
        return id + 1;
    return -1;
}

std::int32_t identifyVdfVersion(const char* header, std::size_t length)
{
    // Tested before the length check below, so seven bytes are enough for this answer.
    if (length >= 7 && std::memcmp(header, "ZEPHRIN", 7) == 0)
        return -2;
    if (length < 19)
        return -1;
    for (std::int32_t id = 0; id != -1; id = nextVdfVersionId(id)) {
        const std::optional<std::string> text = vdfHeaderText(id);
        // The 15 characters of "KORR INI File V" plus a four-character number such as "3.05" make
        // 19; bytes after them are ignored.
        if (text && text->size() == 19 && std::memcmp(header, text->data(), 19) == 0)
            return id;
        if (id == vdfversion::kLatest)
            break;
    }
    return -1;
}

VdfArchiveZephrinNotSupportedException::VdfArchiveZephrinNotSupportedException()
    : korr::ArchiveException(
          korr::translate("Zephrin based *.KORR definition files are no longer supported.  If you "
                          "do not have a VDF file, contact your supplier."))
{}

VdfArchiveVersionNotSupportedException::VdfArchiveVersionNotSupportedException(
    const korr::String& found)
    : korr::ArchiveException(
          korr::String(korr::translate("VDF file version not supported (%1)")).arg(found))
{}

VdfArchiveSignatureException::VdfArchiveSignatureException()
    : korr::ArchiveException(korr::translate("VDF verification failed"))
{}

VdfArchiveCorruptedException::VdfArchiveCorruptedException()
    : korr::ArchiveException(korr::translate("Archive appears to be corrupted"))
{}

} // namespace vellora
