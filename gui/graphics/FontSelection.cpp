/*
 * Resolves a stored font choice against a default font, describes it and moves it through an
 * archive. Saving and loading go through a FontSelectionFields preset from the selection, so a
 * field missing from a text archive keeps its present value; after loading, the face name is
 * checked against the installed faces and turned into a font. An invalid font counts as having no
 * face of its own, in toFont and describe alike.
 */
#include "gui/graphics/FontSelection.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/FormatMessage.h"
#include "gui/graphics/FontNameTables.h"
#include "gui/graphics/FontStyle.h"
#include "gui/graphics/MeasuringText.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/fontenum.h>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

// Text archives: the value's name; an integer or a name on reading.
void transferNamed(Archive& archive, const wchar_t* name, const EnumNameTable<int>& table,
                   int& value)
{
    if (archive.binary()) {
        std::int32_t number = value;
        transfer(archive, number);
        value = number;
        return;
    }
    if (!archive.loading()) {
        ArchiveElement element(name, archive);
        if (element)
            table.transfer(archive, value);
        return;
    }
    String text;
    if (!transferElement(archive, name, text))
        return; // absent: the value stays
    bool isNumber = false;
    // The number is tried first, so "700" gives 700 without a look at the table.
    const std::int32_t number = text.toInt(&isNumber);
    if (isNumber)
        value = number;
    else
        table.valueOf(text, value);
}

} // namespace

FontSelection::FontSelection() : font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)) {}

// The flags keep their defaults, so toFont goes on returning the default face until useDefaultFace
// is cleared.
FontSelection::FontSelection(const wxFont& font_) : font(font_) {}

bool FontSelection::operator==(const FontSelection& other) const
{
    return font == other.font && useDefaultFace == other.useDefaultFace &&
           useDefaultStyle == other.useDefaultStyle && weight == other.weight &&
           style == other.style;
}

wxFont FontSelection::toFont(const wxFont& defaultFont) const
{
    wxFont result = (useDefaultFace || !font.IsOk()) ? defaultFont : font;
    if (!useDefaultStyle && result.IsOk()) {
        // Weight and style may come from a stored file as any integer; the
        // font takes only the values it knows (it asserts on others), and
        // anything else shows as normal, as the style's text says.
        result.SetNumericWeight(weight >= 1 && weight <= 1000 ? weight : wxFONTWEIGHT_NORMAL);
        result.SetStyle(style == wxFONTSTYLE_ITALIC || style == wxFONTSTYLE_SLANT
                            ? static_cast<wxFontStyle>(style)
                            : wxFONTSTYLE_NORMAL);
    }
    return result;
}

String FontSelection::faceName() const
{
    return font.IsOk() ? String(font.GetFaceName()) : String();
}

String FontSelection::describe(const wxFont& defaultFont) const
{
    const bool fromDefault = useDefaultFace || !font.IsOk();
    const String face = fromDefault
                            ? (defaultFont.IsOk() ? String(defaultFont.GetFaceName()) : String())
                            : faceName();
    const String pattern =
        fromDefault ? translate(String("Default: ")) + String("%0 (%1)") : String("%0 (%1)");
    String styleText;
    if (useDefaultStyle) {
        styleText = defaultFont.IsOk()
                        ? fontStyleText(defaultFont.GetStyle(), defaultFont.GetNumericWeight())
                        : fontStyleText(90, 400);
    } else {
        styleText = fontStyleText(style, weight);
    }
    return formatMessage(pattern, face, styleText);
}

void FontSelectionFields::serialize(Archive& archive)
{
    // Binary data has no names to find a field by, so the order here, ending in weight and style,
    // must be the same for reading and writing.
    if (archive.binary()) {
        transfer(archive, useDefaultFace);
        transfer(archive, face);
        transfer(archive, useDefaultStyle);
    } else {
        transferElement(archive, L"default_face", useDefaultFace);
        transferElement(archive, L"face", face);
        transferElement(archive, L"default_style", useDefaultStyle);
    }
    transferNamed(archive, L"weight", fontWeightNames(), weight);
    transferNamed(archive, L"style", fontStyleNames(), style);
}

void FontSelection::serialize(Archive& archive)
{
    FontSelectionFields fields{useDefaultFace, String(), useDefaultStyle, weight, style};
    // The face is written only when it is in use; otherwise it stays empty and a later load ends
    // with an invalid font, which toFont replaces by the default.
    if (!archive.loading() && !useDefaultFace && font.IsOk())
        fields.face = faceName();
    fields.serialize(archive);
    if (!archive.loading())
        return;
    useDefaultFace = fields.useDefaultFace;
    useDefaultStyle = fields.useDefaultStyle;
    weight = fields.weight;
    style = fields.style;

    bool found = false;
    if (!fields.face.empty()) {
        found = isInstalledFace(fields.face);
        if (found) {
            // The face name is set on a valid font: one of 12 points is made if there is none,
            // while an existing one keeps its size.
            if (!font.IsOk())
                font = wxFont(wxFontInfo(12));
            found = font.SetFaceName(fields.face);
        }
        // With the default face in use, a missing face makes no difference to the text shown, so
        // it is dropped without a report.
        if (!found && !useDefaultFace) {
            archive.report(formatMessage(
                translate(String("Font face not found: %0, using default face.")), fields.face));
            useDefaultFace = true;
        }
    }
    if (!found)
        font = wxNullFont;
}

bool isInstalledFace(const String& face)
{
    return !face.empty() && wxFontEnumerator::IsValidFacename(face);
}

wxFont fitFontToHeight(wxDC& dc, wxFont font, int height)
{
    if (!font.IsOk())
        return font;
    const int ppi = dc.GetPPI().GetHeight() > 0 ? dc.GetPPI().GetHeight() : 96;
    // The loop subtracts one before it measures: for height 20 at 96 ppi the start is 15 + 3 = 18,
    // and 17 is the first size tried.
    int n = height * 72 / ppi + 3;
    for (;;) {
        // Never below 4 pt: a height too small for any text still gets a
        // readable, valid size.
        n = std::max(n - 1, 4);
        font.SetPointSize(n);
        dc.SetFont(font);
        const int measured = digitHeight(dc);
        // A measured height of 0 counts as no measurement, so the size goes on shrinking until it
        // reaches 4, which ends the loop whatever the height.
        if (n <= 4 || (measured != 0 && measured <= height))
            break;
    }
    return font;
}

} // namespace korr::gui::wx
