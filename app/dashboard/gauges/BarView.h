#pragma once
// BarView: the dashboard view that shows one live ECU parameter as a
// straight bar with a scale. The background layer of its canvas holds the
// colours, the frame, ticks, labels and zero line and the fill gradient
// pre-painted at the bar's size; the foreground copies the part of that
// gradient the value fills and draws the value text. Outside the enabled
// alarm limits of its limits entry the bar turns to the alarm colours;
// while the ECU delivers no live values the fill is drawn at half opacity
// and the value text halfway to the background colour.
//
// The limits entry (ParamEntry) offers the view range, always enabled and
// mirroring the scale's two ends, and the alarm range; Limits... (the
// context menu, the main frame's set-limits command, the "limits"
// property) edits it in the limits dialog.
//
// A new orientation swaps the window's minimum size and, while the view
// sits in a dock component and is not being read from a layout, gives the
// component its rectangle with width and height exchanged and asks for a
// layout of the page (marking the layout modified).
//
// Registered as "BarView"; archived in layouts with its properties and the
// element "limits". Main thread only.
#include "app/calmodel/ParamEntry.h"
#include "app/dashboard/gauges/BarScale.h"
#include "app/dashboard/gauges/GaugeView.h"
#include "app/gauges_model/BarLayout.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/widgets/Canvas.h"

#include <wx/bitmap.h>

namespace txcore {

class BarView : public GaugeView
{
public:
    // The limits entry's dialog flags: view range, alarm range, the view
    // range always enabled.
    static constexpr unsigned kLimitsFlags = korr::ParamEntry::OffersViewRange |
                                             korr::ParamEntry::OffersAlarmRange |
                                             korr::ParamEntry::ViewRangeAlwaysEnabled;

    explicit BarView(wxWindow* parent);
    ~BarView() override;

    ParameterHandler& handler() { return handler_; }
    korr::gui::wx::Canvas& canvas() { return canvas_; }
    BarScale& scale() { return scale_; }

    Orientation orientation() const { return appearance_.orientation(); }
    void setOrientation(Orientation orientation);
    bool displayValue() const { return appearance_.displayValue(); }
    void setDisplayValue(bool on);
    int labelDecimals() const { return appearance_.labelDecimals(); }
    void setLabelDecimals(int decimals);
    korr::ParamEntry* limits() { return &limits_; }
    // Takes the entry's view range as the scale's ends (no change callback)
    // and redraws; the value is delivered again at the next tick.
    void setLimits(korr::ParamEntry* entry);
    // The limits dialog for the entry (only with an object); OK applies it.
    // The view takes the focus afterwards.
    void editLimits();

    bool alarm() const { return alarm_; }
    // The last layout drawn and the fill bitmap (for the tests).
    const BarLayout& layout() const { return layout_; }
    const wxBitmap& fillBitmap() const { return fillBitmap_; }
    int backgroundDraws() const { return backgroundDraws_; }
    int foregroundDraws() const { return foregroundDraws_; }
    // The colours in use now: background, text and the value text's.
    wxColour backColour() const;
    wxColour foreColour() const;
    wxColour valueColour() const;
    // The value text with its units.
    korr::String valueLabel() const;

    // wxWindow
    bool Show(bool show = true) override;

    // GaugeView
    void setInput(const korr::TMetaObjectID<vellora::Parameter>& input) override;
    korr::TMetaObjectID<vellora::Parameter> input() override;
    void onCommsStatusChanged() override;

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void setPageBackground(const wxColour&) override {}
    void refresh() override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool onSetLimits(bool checked, ActionEventArgs& args) override;
    korr::String defaultTitle() override;
    void onPrintClient() override;

private:
    bool onValueChanged(ParameterHandler& handler);
    void onObjectChanged();
    void onScaleChanged();
    void redrawAll();
    void drawBackground(wxBitmap& bitmap);
    void drawForeground(wxBitmap& bitmap);
    bool horizontal() const { return orientation() == Orientation::Horizontal; }
    void bindColours();

    korr::gui::wx::Canvas canvas_;
    ParameterHandler handler_;
    BarScale scale_;
    BarLayout layout_;
    korr::gui::wx::SmartColour background_;
    korr::gui::wx::SmartColour text_;
    korr::gui::wx::SmartColour axis_;
    korr::gui::wx::SmartColour minorAxis_;
    korr::gui::wx::SmartColour alarmBackground_;
    korr::gui::wx::SmartColour alarmText_;
    korr::gui::wx::SmartGradient fill_;
    wxBitmap fillBitmap_;
    BarAppearance appearance_;
    korr::ParamEntry limits_;
    bool alarm_ = false;
    bool readingArchive_ = false;
    // The last background laid out a bar (its scale had room).
    bool barShown_ = false;
    int backgroundDraws_ = 0;
    int foregroundDraws_ = 0;
};

// Registers "BarView" with the view registry (once).
void registerBarView();

} // namespace txcore
