// Untrusted text as an icon stored in an XML archive (the "icon" element of
// a saved layout): reading never crashes, hangs or allocates without bound.
// It gives an icon, or one of the readers' errors (XML, Base64, ICO, SVG);
// what it gives draws no bitmap larger than the cap, and written once it is
// in its own form: it reads back and writes the same text again (or, when it
// drew nothing, reads back empty).
#include "fuzz/WxFuzzSetup.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/IconSources.h"
#include "gui/graphics/SvgDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {

using namespace korr;
using namespace korr::gui::wx;

// Stored layouts are small; a larger input only repeats what these reach.
constexpr std::size_t kMaxInput = 64 * 1024;

using fuzzwx::require;

Icon readIcon(const String& text)
{
    ArchiveXml archive(ArchiveRead);
    archive.readFromString(text);
    ArchiveElement root(L"icon", archive);
    Icon icon;
    icon.serialize(archive);
    return icon;
}

String writeIcon(Icon icon)
{
    ArchiveXml archive(ArchiveWrite);
    {
        ArchiveElement root(L"icon", archive);
        icon.serialize(archive);
    }
    String text;
    archive.writeToString(text, false);
    return text;
}

// The source under the decorators that reading makes.
IconSource* innermost(IconSource* source)
{
    for (int depth = 0; source && depth < 4096; ++depth) {
        if (auto* c = dynamic_cast<IconSourceColourized*>(source))
            source = c->inner().get();
        else if (auto* t = dynamic_cast<IconSourceAutoTheme*>(source))
            source = t->inner().get();
        else if (auto* r = dynamic_cast<IconSourceResource*>(source))
            source = r->inner().get();
        else
            return source;
    }
    return source;
}

void requireBounded(const wxBitmap& bitmap)
{
    require(!bitmap.IsOk() ||
            (bitmap.GetWidth() <= kMaxIconSide && bitmap.GetHeight() <= kMaxIconSide));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Bitmaps need the GUI library initialised, not a display. Resource
    // names are looked up in the program's (empty) image table.
    fuzzwx::initialiseGuiLibrary();
    wxLog::EnableLogging(false);
    static ProgramGraphicsScope graphics;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
        return 0;
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    Icon icon;
    try {
        icon = readIcon(text);
    } catch (const std::exception&) {
        return 0;
    }
    if (IconSource* source = innermost(icon.drawingSource())) {
        // A picture is drawn small: its full size is held to the cap, but
        // drawing thousands of those would only slow the search down.
        if (auto* svg = dynamic_cast<IconSourceSvg*>(source)) {
            requireBounded(svg->scaledInside(wxSize(32, 32)));
            // The text conversion from UTF-8 drops a NUL at the end of a
            // text, so such a picture's text changes once it is written.
            if (svg->document().sourceText().find('\0') != std::string::npos)
                return 0;
        } else {
            requireBounded(icon.bitmap(100));
        }
    }

    const String written = writeIcon(icon);
    Icon again;
    try {
        again = readIcon(written);
    } catch (const std::exception&) {
        // A missing resource or file reads as an empty icon, never as an
        // error: what was written must read.
        std::abort();
    }
    // The one change allowed: an icon that drew nothing was stored as no
    // pixels ("data" empty) and is read as the empty icon.
    const String rewritten = writeIcon(again);
    if (rewritten != written && !(again.isEmpty() && rewritten == writeIcon(Icon()))) {
        std::fprintf(stderr, "written:\n%s\nread and written again:\n%s\n",
                     written.toUtf8().c_str(), rewritten.toUtf8().c_str());
        std::abort();
    }
    return 0;
}
