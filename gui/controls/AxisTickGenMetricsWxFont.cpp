/*
 * Measures label texts in one font; begin() opens the screen device context that the texts of a
 * run share, and end() releases it.
 */
#include "gui/controls/AxisTickGenMetricsWxFont.h"

#include <wx/dcscreen.h>

namespace korr::gui::wx {

AxisTickGenMetricsWxFont::AxisTickGenMetricsWxFont(const wxFont& font) : font_(font) {}

// Defined here because the header only declares wxScreenDC, and deleting the context needs its
// full type.
AxisTickGenMetricsWxFont::~AxisTickGenMetricsWxFont() = default;

void AxisTickGenMetricsWxFont::begin()
{
    dc_ = std::make_unique<wxScreenDC>();
    if (font_.IsOk())
        dc_->SetFont(font_);
}

void AxisTickGenMetricsWxFont::end()
{
    dc_.reset();
}

wxSize AxisTickGenMetricsWxFont::textExtent(const wxString& text)
{
    if (dc_)
        return dc_->GetTextExtent(text);
    wxScreenDC dc;
    if (font_.IsOk())
        dc.SetFont(font_);
    return dc.GetTextExtent(text);
}

} // namespace korr::gui::wx
