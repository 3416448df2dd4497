#pragma once
// korr::gui::wx::AxisTickGenMetricsWxFont: measures axis labels in a font on a
// screen device context that exists only between begin() and end(). Outside a
// run textExtent opens a context for the one measurement. Main thread only.
#include "gui/controls/AxisTickGenMetrics.h"

#include <memory>
#include <wx/font.h>

class wxScreenDC;

namespace korr::gui::wx {

class AxisTickGenMetricsWxFont : public AxisTickGenMetrics
{
public:
    explicit AxisTickGenMetricsWxFont(const wxFont& font);
    ~AxisTickGenMetricsWxFont() override;

    // Replaces any context of an earlier run with a new one in the font.
    void begin() override;
    void end() override;
    wxSize textExtent(const wxString& text) override;

    const wxFont& font() const { return font_; }

private:
    wxFont font_;
    std::unique_ptr<wxScreenDC> dc_;
};

} // namespace korr::gui::wx
