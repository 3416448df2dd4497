#pragma once
// The font a view's text is shown in: a face and a style, each of which may
// instead follow a default font the view supplies (the theme's font, say).
//
// serialize writes "default_face", "face" (empty unless a face of its own is
// chosen), "default_style", "weight" and "style"; text archives carry weight
// and style by name ("normal", "bold"; "normal", "italic"; a value without a
// name is written empty) and read a name or an integer, an unknown or empty
// name reading as the default. A face that is not installed (the font
// enumerator does not know it) reports "Font face not found: %0, using
// default face." through the archive when a face of its own was asked for,
// and the selection then follows the default face.
#include "core/foundation/base/String.h"

#include <wx/font.h>

class wxDC;

namespace korr {
class Archive;
}

namespace korr::gui::wx {

// The stored form of a selection, without the font: what serialize reads
// and writes. Reading keeps the fields that are absent.
struct FontSelectionFields
{
    bool useDefaultFace = true;
    String face;
    bool useDefaultStyle = true;
    int weight = 400;
    int style = 90;

    void serialize(Archive& archive);
};

class FontSelection
{
public:
    // The system's default GUI font, default face and style.
    FontSelection();
    explicit FontSelection(const wxFont& font);

    wxFont font;
    bool useDefaultFace = true;
    bool useDefaultStyle = true;
    int weight = 400;
    int style = 90;

    // The fonts compare equal and so do the two flags and the two numbers.
    bool operator==(const FontSelection& other) const;

    // A weight outside 1..1000 or a style other than upright, italic and
    // slanted makes a normal weight or an upright font.
    wxFont toFont(const wxFont& defaultFont) const;
    // The font's face name, or empty for an invalid font.
    String faceName() const;
    // "Default: <face> (<style>)" or "<face> (<style>)", translated.
    String describe(const wxFont& defaultFont) const;
    void serialize(Archive& archive);
};

// Whether the font enumerator knows the face.
bool isInstalledFace(const String& face);

// The largest point size below the start (height x 72 / ppi + 3) at which the
// text "8" is at most `height` pixels high on the context, but not below 4;
// the context keeps the font selected.
wxFont fitFontToHeight(wxDC& dc, wxFont font, int height);

} // namespace korr::gui::wx
