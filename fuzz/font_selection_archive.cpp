// Arbitrary bytes, read as UTF-8 XML and as a binary archive, as the stored
// form of a font selection (views keep it in workspace files): bad input
// ends in an exception of the korr family; whatever reads writes back to the
// same fields.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/FontSelection.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using korr::gui::wx::FontSelectionFields;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool read(const korr::String& text, FontSelectionFields& fields)
{
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"font", in);
        fields.serialize(in);
    } catch (const korr::Exception&) {
        return false;
    }
    return true;
}

// A binary archive carries every field as it is.
void binaryRoundTrip(const std::uint8_t* data, std::size_t size)
{
    FontSelectionFields fields;
    try {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        korr::Archive archive(in, korr::ArchiveRead);
        fields.serialize(archive);
    } catch (const korr::Exception&) {
        return;
    }
    std::ostringstream out;
    {
        korr::Archive writer(out, korr::ArchiveWrite);
        FontSelectionFields copy = fields;
        copy.serialize(writer);
    }
    std::istringstream in(out.str());
    korr::Archive reader(in, korr::ArchiveRead);
    FontSelectionFields back;
    back.serialize(reader);
    require(back.useDefaultFace == fields.useDefaultFace && back.face == fields.face &&
            back.useDefaultStyle == fields.useDefaultStyle && back.weight == fields.weight &&
            back.style == fields.style);
}

// Only named values survive a text archive; the others read as the default.
bool named(int value, int a, int b)
{
    return value == a || value == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    binaryRoundTrip(data, size);
    FontSelectionFields fields;
    if (!read(text, fields))
        return 0;

    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"font", out);
        FontSelectionFields copy = fields;
        copy.serialize(out);
    }
    korr::String written;
    out.writeToString(written, false);
    FontSelectionFields back;
    require(read(written, back));
    require(back.useDefaultFace == fields.useDefaultFace);
    require(back.useDefaultStyle == fields.useDefaultStyle);
    require(back.face == fields.face);
    require(back.weight == (named(fields.weight, 400, 700) ? fields.weight : 400));
    require(back.style == (named(fields.style, 90, 93) ? fields.style : 90));
    return 0;
}
