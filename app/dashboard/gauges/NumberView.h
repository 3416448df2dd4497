#pragma once
// NumberView: the dashboard view that shows one live ECU parameter as text:
// an optional label line above a large value whose font is fitted to the
// space left. It owns the ParameterHandler that binds the input and delivers
// its value, the limits entry whose alarm range turns it to the alarm
// colours (and may replace the number by a fixed text), six colours that
// follow the gauge preferences, the label and value font selections and the
// texts that decorate or replace the value (NumberGaugeSettings).
//
// Drawn in one layer: every value, setting, input or comms change redraws
// the whole view, from scratch (nothing but the font selections is kept
// between drawings). Disconnected, the text is drawn halfway between its
// colour and the background. A box or a text of no extent draws no text and
// makes no font. A hidden view is not repainted; the handler keeps the value
// pending and delivers it when the view is shown.
//
// Limits... (the main frame's set-limits command, Alt-L, and the context
// menu's entry) opens the limits dialog for the entry's alarm range while
// the view has an input object. Registered as "NumberView"; archived in
// layouts with its properties and the element "limits". Main thread only.
#include "app/calmodel/ParamEntry.h"
#include "app/dashboard/gauges/GaugeView.h"
#include "app/dashboard/gauges/NumberGaugeLayout.h"
#include "app/live_data/ticks/ParameterHandler.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/FontSelection.h"
#include "gui/widgets/Canvas.h"

#include <wx/font.h>

#include <array>

class wxDC;

namespace txcore {

class NumberView : public GaugeView
{
public:
    explicit NumberView(wxWindow* parent);
    ~NumberView() override;

    ParameterHandler& handler() { return handler_; }
    korr::gui::wx::Canvas& canvas() { return canvas_; }
    const NumberGaugeSettings& settings() const { return settings_; }
    // The texts of the last drawing.
    const NumberGaugeTexts& drawnTexts() const { return drawn_; }
    int draws() const { return draws_; }

    // The limits entry (its alarm range).
    korr::ParamEntry* limits() { return &limits_; }
    // The entry edited in place: refreshes the properties panel and redraws.
    void setLimits(korr::ParamEntry* entry);
    // The limits dialog for the entry's alarm range, when the entry has an
    // object; OK stores the range, refreshes the properties and redraws.
    void editLimits();

    // The appearance; each setter stores the value (held as
    // NumberGaugeSettings holds it) and redraws through updateTitle.
    void setDecimals(int places);
    void setShowValue(bool on);
    void setShowLabel(bool on);
    void setLabelHeightPercent(double percent);
    void setLabelHeightMax(double dp);
    void setValueHeightPercent(double percent);
    void setValueHeightMax(double dp);
    void setLabelText(const korr::String& text);
    void setLabelAlign(int flags);
    void setLabelVAlign(int flags);
    void setValueAlign(int flags);
    void setValueVAlign(int flags);
    void setLowLimitText(const korr::String& text);
    void setHighLimitText(const korr::String& text);
    void setValueOverrideText(const korr::String& text);
    void setMaxLengthText(const korr::String& text);
    // A different text is stored, marks the layout modified and redraws.
    void setPrefixText(const korr::String& text);
    void setPostfixText(const korr::String& text);
    void setUnitsAfterValue(bool on);
    void setUnitsAfterLabel(bool on);

    korr::gui::wx::FontSelection& labelFont() { return labelFont_; }
    korr::gui::wx::FontSelection& valueFont() { return valueFont_; }
    void setLabelFont(const korr::gui::wx::FontSelection& font);
    void setValueFont(const korr::gui::wx::FontSelection& font);

    korr::gui::wx::SmartColour& background() { return background_; }
    korr::gui::wx::SmartColour& text() { return text_; }
    korr::gui::wx::SmartColour& alarmLowBackground() { return alarmLowBackground_; }
    korr::gui::wx::SmartColour& alarmLowText() { return alarmLowText_; }
    korr::gui::wx::SmartColour& alarmHighBackground() { return alarmHighBackground_; }
    korr::gui::wx::SmartColour& alarmHighText() { return alarmHighText_; }

    // Sets the font's fractional point size so that `text` fills the box in
    // at least one direction and selects it into the context. False, with
    // the font and the context unchanged, when the box or the text has no
    // extent: the caller draws nothing.
    static bool fitFont(wxDC& dc, const korr::String& text, wxFont& font, const wxRect& box);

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
    void onSettingsChanged(wxEvent& event) override;
    void refresh() override;
    void updateTitle() override;
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    bool onSetLimits(bool checked, ActionEventArgs& args) override;
    korr::String defaultTitle() override;
    void onPrintClient() override;

private:
    bool onValueChanged(ParameterHandler& handler);
    void onObjectChanged();
    void redraw();
    void draw(wxBitmap& bitmap);
    // What the input object gives this drawing.
    NumberGaugeSource source();
    template <class T, class Setter>
    void change(Setter setter, const T& value);
    std::array<korr::gui::wx::SmartColour*, 6> colours();

    // Redraws the view when one of its colours changes.
    struct ColourWatch : korr::gui::wx::IColourObserver
    {
        void onColourChanged(korr::gui::wx::IColourSource* source) override;
        void onColourSourceReplaced(korr::gui::wx::IColourSource*,
                                    korr::gui::wx::IColourSource*) override
        {}
        NumberView* owner = nullptr;
    };

    korr::gui::wx::Canvas canvas_;
    ParameterHandler handler_;
    korr::gui::wx::SmartColour background_;
    korr::gui::wx::SmartColour text_;
    korr::gui::wx::SmartColour alarmLowBackground_;
    korr::gui::wx::SmartColour alarmLowText_;
    korr::gui::wx::SmartColour alarmHighBackground_;
    korr::gui::wx::SmartColour alarmHighText_;
    korr::ParamEntry limits_;
    NumberGaugeSettings settings_;
    NumberGaugeTexts drawn_;
    korr::gui::wx::FontSelection labelFont_;
    korr::gui::wx::FontSelection valueFont_;
    wxFont baseFont_;
    int draws_ = 0;
    ColourWatch colourWatch_;
};

// Registers "NumberView" with the view registry.
void registerNumberView();

} // namespace txcore
