#pragma once
// lumo::LogViewOptionsPanel: the display options of one log view under
// "General": nine check boxes and the margin size (0 to 4096), filled from
// the view when the panel is built and written straight back into the view
// on every change (lumo::applyLogViewOption), which repaints what the
// option affects and tells its listeners. The panel holds no values of its
// own.
//
// Main thread only.
#include <array>
#include <wx/panel.h>

class wxCheckBox;
class wxSpinCtrl;

namespace lumo {

class LogViewImpl;

// The options in display order.
enum class LogViewOption
{
    TrackGlobalViewRange,
    HighlightNonPrimary,
    ShowSamplePoints,
    ShowLapStrip,
    ShowSegmentStrip,
    ShowLayers,
    ShowLegends,
    ShowViewBox,
    ShowMarkers,
};
inline constexpr int kLogViewOptionCount = 9;
inline constexpr int kLogViewMaxMargin = 4096;

bool logViewOption(const LogViewImpl& view, LogViewOption option);
// Stores the flag and repaints what it affects (the strips re-lay the view
// out), then the view's lanesChanged tells its listeners.
void applyLogViewOption(LogViewImpl& view, LogViewOption option, bool on);

class LogViewOptionsPanel : public wxPanel
{
public:
    LogViewOptionsPanel(wxWindow* parent, LogViewImpl& view);

    wxCheckBox& checkBox(LogViewOption option) const { return *boxes_[std::size_t(option)]; }
    wxSpinCtrl& marginSize() const { return *margin_; }

private:
    LogViewImpl& view_;
    std::array<wxCheckBox*, kLogViewOptionCount> boxes_{};
    wxSpinCtrl* margin_ = nullptr;
};

} // namespace lumo
