/*
 * Maps each view option to a bool in the log view, applies a changed option with just the redraw
 * or layout it needs, and builds the panel of checkboxes that drives this. A click goes from the
 * checkbox handler to applyLogViewOption, which writes the flag, updates the affected child
 * windows and then emits lanesChanged. The panel keeps a reference to the view and no option state
 * of its own beyond its controls, so the view must outlive it. The margin spinner bypasses the
 * flags and calls the view directly.
 */
#include "app/analysis_views/windows/LogViewOptionsPanel.h"

#include "app/analysis_views/windows/LogTracePanel.h"
#include "app/analysis_views/windows/LogViewImpl.h"
#include "app/analysis_views/windows/Ruler.h"
#include "app/analysis_views/windows/SegmentStrip.h"
#include "app/help/HelpIdRegistry.h"
#include "core/foundation/base/String.h"
#include "gui/widgets/HelpIdWindow.h"

#include <algorithm>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace lumo {

namespace {

// The one place that ties an option to its field, shared by reading and writing. Two names differ:
// ShowLayers is stored in showOverlays, and ShowSegmentStrip later reaches the strip as its
// sectors. A value outside the cases gives nullptr, which callers must check.
bool* flagOf(LogViewImpl& view, LogViewOption option)
{
    switch (option) {
    case LogViewOption::TrackGlobalViewRange:
        return &view.trackGlobalViewRange;
    case LogViewOption::HighlightNonPrimary:
        return &view.highlightNonPrimary;
    case LogViewOption::ShowSamplePoints:
        return &view.showSamplePoints;
    case LogViewOption::ShowLapStrip:
        return &view.showLapStrip;
    case LogViewOption::ShowSegmentStrip:
        return &view.showSegmentStrip;
    case LogViewOption::ShowLayers:
        return &view.showOverlays;
    case LogViewOption::ShowLegends:
        return &view.showLegends;
    case LogViewOption::ShowViewBox:
        return &view.showViewBox;
    case LogViewOption::ShowMarkers:
        return &view.showMarkers;
    }
    return nullptr;
}

} // namespace

bool logViewOption(const LogViewImpl& view, LogViewOption option)
{
    // The const_cast only lets the reader share flagOf; the flag is read here, not written. An
    // unknown option reads as false.
    const bool* flag = flagOf(const_cast<LogViewImpl&>(view), option);
    return flag && *flag;
}

void applyLogViewOption(LogViewImpl& view, LogViewOption option, bool on)
{
    bool* flag = flagOf(view, option);
    if (!flag)
        return;
    *flag = on;
    // The flag is already stored at this point, so whatever the children read back from the view
    // is the new value.
    switch (option) {
    case LogViewOption::TrackGlobalViewRange:
        // Nothing is redrawn or moved for this one; the new flag is just stored.
        break;
    case LogViewOption::ShowViewBox:
    case LogViewOption::ShowLegends:
        view.tracePanel().invalidateLegends();
        view.tracePanel().refresh();
        break;
    case LogViewOption::ShowMarkers:
        view.ruler().invalidateMarkers();
        view.tracePanel().refresh();
        break;
    case LogViewOption::HighlightNonPrimary:
    case LogViewOption::ShowSamplePoints:
    case LogViewOption::ShowLayers:
        view.tracePanel().refresh();
        break;
    case LogViewOption::ShowLapStrip:
    case LogViewOption::ShowSegmentStrip:
        // Both flags are passed whichever one changed. Turning the lap strip off while sectors are
        // shown sends false, then true, and the host is then laid out again.
        view.segmentStrip().setShowLaps(view.showLapStrip);
        view.segmentStrip().setShowSectors(view.showSegmentStrip);
        if (wxWindow* host = view.host())
            host->Layout();
        break;
    }
    // Emitted for every known option, even when the value did not change; an unknown one has
    // returned earlier.
    view.lanesChanged.emit();
}

LogViewOptionsPanel::LogViewOptionsPanel(wxWindow* parent, LogViewImpl& view)
    : wxPanel(parent, wxID_ANY), view_(view)
{
    const auto& ids = korr::helpIdRegistry.LogViewOptionsPanel;
    struct Row
    {
        const char* caption;
        const korr::HelpIdHandle& help;
    };
    // Row order must match the numeric values of LogViewOption, because the loop uses the same
    // index for both. A swapped pair would put a caption and help id on the wrong flag.
    const Row rows[kLogViewOptionCount] = {
        {"Track global view range", ids.trackGlobalViewRange},
        {"Highlight non-primary areas", ids.highlightNonPrimaryAreas},
        {"Show sample points", ids.showSamplePoints},
        {"Show lap strip", ids.showLapStrip},
        {"Show segment strip", ids.showSegmentStrip},
        {"Show layers", ids.showLayers},
        {"Show legends", ids.showLegends},
        {"Show view box", ids.showViewBox},
        {"Show markers", ids.showMarkers},
    };
    const int border = FromDIP(5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxBoxSizer(wxHORIZONTAL);
    heading->Add(new wxStaticText(this, wxID_ANY, wxString(korr::translate("General"))), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    heading->Add(new wxStaticLine(this), 1, wxALIGN_CENTER_VERTICAL);
    column->Add(heading, 0, wxEXPAND | wxALL, border);
    for (int i = 0; i < kLogViewOptionCount; ++i) {
        const auto option = LogViewOption(i);
        auto* box = new wxCheckBox(this, wxID_ANY, wxString(korr::translate(rows[i].caption)));
        // SetValue sends no checkbox event, so filling in the current state does not apply the
        // option again.
        box->SetValue(logViewOption(view_, option));
        korr::AssignHelpId(*rows[i].help, box);
        box->Bind(wxEVT_CHECKBOX, [this, option](wxCommandEvent& event) {
            applyLogViewOption(view_, option, event.IsChecked());
        });
        boxes_[std::size_t(i)] = box;
        column->Add(box, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    }
    auto* marginRow = new wxBoxSizer(wxHORIZONTAL);
    marginRow->Add(new wxStaticText(this, wxID_ANY, wxString(korr::translate("Margin Size"))), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    // The start value is clamped to the spinner's range, so a left margin of -4 shows as 0; the
    // view's own margin stays as it is until the user changes the spinner.
    margin_ = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxSP_ARROW_KEYS, 0, kLogViewMaxMargin,
                             std::clamp(view_.tracePanel().leftMargin(), 0, kLogViewMaxMargin));
    korr::AssignHelpId(*ids.marginSize, margin_);
    margin_->Bind(wxEVT_SPINCTRL,
                  [this](wxSpinEvent& event) { view_.setMarginSize(event.GetPosition()); });
    marginRow->Add(margin_, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(marginRow, 0, wxALL, border);
    SetSizerAndFit(column);
}

} // namespace lumo
