#pragma once
// korr::gui::wx::AxisTickGenMetrics: how an axis tick generator measures its
// label texts. The generator brackets every run of measurements with begin()
// and end(), so an implementation may hold a device context only for the run.
// AxisTickGenMetricsWxFont measures in a font on a screen device context; the
// chart measures through its renderer. Main thread only.
#include <wx/gdicmn.h>

class wxString;

namespace korr::gui::wx {

class AxisTickGenMetrics
{
public:
    virtual ~AxisTickGenMetrics() = default;
    // Prepares a run of measurements.
    virtual void begin() = 0;
    // Ends the run.
    virtual void end() = 0;
    // Width and height of the text in pixels.
    virtual wxSize textExtent(const wxString& text) = 0;
};

} // namespace korr::gui::wx
