/*
 * Shows one parameter's live value as text fitted to the view, coloured by its alarm state. New
 * values and objects reported by the ParameterHandler, the setters, the colours and the comms
 * status lead to redraw(), which draws nothing itself; draw() later composes the picture afresh
 * from the settings, the limits and the handler's state at that moment. defineProperties() offers
 * the setters for editing through closures that test a guarded pointer, since they can outlive the
 * view. The session must reach the base class before the handler, and loading sets it before
 * anything is read.
 */
#include "app/dashboard/gauges/NumberView.h"

#include "app/dashboard/gauges/GaugeChoices.h"
#include "app/dashboard/gauges/GaugeInput.h"
#include "app/dashboard/gauges/ParameterLimitsPolicy.h"
#include "app/item_lists/LimitsDialog.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Parameter.h"
#include "gui/controls/FontProperty.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

// Follows the preference; where the settings have not registered it (a
// program without them), the colour the preference starts from.
void bindGaugeColour(gw::SmartColour& colour, const char* preference, const char* fallback)
{
    // A preference that parses but yields no colour counts as missing too, hence the second test.
    if (!colour.parse(String(preference)) || !colour.isSet())
        colour.parse(String(fallback));
    colour.makeCurrentDefault();
}

// The display text of a raw value with a number of decimals (-1: the
// object's own); an enumeration's entry text whatever the decimals.
String gaugeValueText(vellora::Parameter& parameter, const vellora::Var& raw, int decimals,
                      vellora::ICalibration* calibration)
{
    // An enumeration is asked for with the calibration in use, the same one its text is then
    // looked up with.
    if (parameter.enumeration(calibration))
        return parameter.rawToText(raw, calibration);
    return parameter.formatRaw(raw, decimals, calibration);
}

// The longest text the parameter shows: its enumeration's longest entry, or
// the longer of its minimum and maximum.
String gaugeLongestText(vellora::Parameter& parameter, int decimals,
                        vellora::ICalibration* calibration)
{
    if (vellora::Enumeration* e = parameter.enumeration(calibration)) {
        const String widest = e->widestText(String());
        // A widest text of "-" is passed on as empty, so that numberGaugeTexts() fits the font to
        // its own row of zeros and not to a single dash, which would give far too large a font.
        return widest == String("-") ? String() : widest;
    }
    vellora::Var low, high;
    parameter.realRange(low, high, 0, calibration);
    const String a = parameter.formatRealWithDecimals(low, decimals, calibration);
    const String b = parameter.formatRealWithDecimals(high, decimals, calibration);
    // Compares characters, not drawn width, and a tie keeps the minimum's text. For a range of 0
    // to 8000 without decimals the result is the text of 8000. The value font is fitted to this
    // text, so its size holds still while the value moves within the range.
    return b.length() > a.length() ? b : a;
}

} // namespace

// The handler is given its value callback here and its object callback in the body. The colours
// are bound before they are observed, so that the bindings themselves do not call back into a view
// still being built.
NumberView::NumberView(wxWindow* parent)
    : GaugeView(parent), handler_(this, &NumberView::onValueChanged)
{
    SetName("NumberView");
    // Makes the entry offer its alarm range, the part of the limits that alarmState() and
    // serialize() work with here.
    limits_.flags = korr::ParamEntry::OffersAlarmRange;
    // Both selections start from the window's font, which is kept because draw() and the font
    // properties resolve a selection against it.
    baseFont_ = GetFont();
    labelFont_ = gw::FontSelection(baseFont_);
    valueFont_ = gw::FontSelection(baseFont_);
    setBestSize(gw::scaleByDpi(this, 300, 110));
    canvas_.attach(this, gw::Canvas::painter<&NumberView::draw>(this));
    // The closure holds a guarded pointer and not a bare this, so a call that comes after the view
    // has gone does nothing.
    korr::GuardedPtr<NumberView> self(this);
    handler_.setObjectChangedHandler([self](ParameterHandler&) {
        if (self)
            self->onObjectChanged();
    });
    // Low and high alarm start from the same two preferences and look alike until one of them is
    // given a colour of its own.
    bindGaugeColour(background_, "Preferences/GaugeBackground", "System/Window");
    bindGaugeColour(alarmHighBackground_, "Preferences/GaugeAlarmBackground", "Named/Red");
    bindGaugeColour(alarmHighText_, "Preferences/GaugeAlarmText", "Named/White");
    bindGaugeColour(alarmLowBackground_, "Preferences/GaugeAlarmBackground", "Named/Red");
    bindGaugeColour(alarmLowText_, "Preferences/GaugeAlarmText", "Named/White");
    bindGaugeColour(text_, "Preferences/GaugeText", "System/WindowText");
    // A colour picked, or a preference or theme changed, redraws the gauge.
    colourWatch_.owner = this;
    for (gw::SmartColour* colour : colours())
        colour->addObserver(&colourWatch_);
}

// Undoes the constructor's hooks while the members are still alive: the colours let go of
// colourWatch_, and neither the handler nor the canvas can call into the view while its members
// are destroyed.
NumberView::~NumberView()
{
    for (gw::SmartColour* colour : colours())
        colour->removeObserver(&colourWatch_);
    handler_.setObjectChangedHandler({});
    canvas_.attach(nullptr, gw::CanvasPainter{}, gw::CanvasPainter{});
}

// The constructor and the destructor both walk this list, so a colour is observed and released
// alike. A colour added to the view must be added here too, or changing it will not redraw the
// gauge.
std::array<gw::SmartColour*, 6> NumberView::colours()
{
    return {&background_,          &text_,         &alarmLowBackground_, &alarmLowText_,
            &alarmHighBackground_, &alarmHighText_};
}

void NumberView::ColourWatch::onColourChanged(gw::IColourSource*)
{
    if (owner)
        owner->redraw();
}

// ---- drawing ----------------------------------------------------------------

void NumberView::redraw()
{
    // The canvas is invalidated before the window is asked to repaint, so the paint that follows
    // finds the old picture marked stale. The qualified call below goes straight to the base's
    // Refresh.
    canvas_.invalidate(false);
    GaugeView::Refresh(true, nullptr);
}

// Gathers what the drawing needs from the handler at the moment of drawing. Without a parameter
// the result keeps hasObject false and the rest at its defaults.
NumberGaugeSource NumberView::source()
{
    NumberGaugeSource out;
    vellora::Parameter* parameter = handler_.parameter();
    if (!parameter)
        return out;
    // The link may have no holder yet; the texts are then made with a null calibration.
    IParameterLinkHolder* holder = handler_.link().holder();
    vellora::ICalibration* calibration = holder ? holder->linkCalibration() : nullptr;
    out.hasObject = true;
    out.displayName = parameter->displayName(calibration);
    out.unitsText = handler_.unitsText();
    // The alarm is judged on the handler's current value, while the text below is formatted from
    // its raw value.
    out.alarm = limits_.alarmState(handler_.currentValue().toDouble());
    out.valueText =
        gaugeValueText(*parameter, handler_.rawValue(), settings_.decimals(), calibration);
    out.longestText = gaugeLongestText(*parameter, settings_.decimals(), calibration);
    return out;
}

// Finds the size by one trial: measures the text at the size whose point height equals the box,
// then scales that size by the tighter of the two directions. On success `font` has the new size
// and is selected in the context, ready for drawing; on failure `font` is unchanged and the
// context has its former font back if that was valid.
bool NumberView::fitFont(wxDC& dc, const String& text, wxFont& font, const wxRect& box)
{
    if (text.empty() || box.width <= 0 || box.height <= 0 || !font.IsOk())
        return false;
    const double start = fitStartPointSize(box.height, dc.GetPPI().y);
    // A copy takes the trial size, so that a failed fit does not leave it in the caller's font.
    wxFont trial(font);
    trial.SetFractionalPointSize(start);
    const wxFont before = dc.GetFont();
    dc.SetFont(trial);
    wxCoord w = 0;
    wxCoord h = 0;
    // The multi-line measure is used because a text may contain line breaks, which DrawLabel also
    // draws as lines.
    dc.GetMultiLineTextExtent(wxString(text), &w, &h);
    const std::optional<double> size = fittedPointSize(start, box.width, box.height, wxSize(w, h));
    if (!size) {
        if (before.IsOk())
            dc.SetFont(before);
        return false;
    }
    font.SetFractionalPointSize(*size);
    dc.SetFont(font);
    return true;
}

// Paints the whole gauge into the canvas's bitmap: background, then label, then value. It reads
// the settings and the handler anew, so a change needs no more than a redraw().
void NumberView::draw(wxBitmap& bitmap)
{
    ++draws_;
    wxMemoryDC dc(bitmap);
    // Local fonts take the fitted sizes; the selections the user made stay as they are and the
    // next drawing starts from them again.
    wxFont labelFont = labelFont_.toFont(baseFont_);
    wxFont valueFont = valueFont_.toFont(baseFont_);
    drawn_ = numberGaugeTexts(settings_, source());

    wxColour back = background_.toWxColour();
    wxColour fore = text_.toWxColour();
    // 1 is below the alarm minimum and 2 above the maximum, as alarmState() reported through
    // source(). Texts and colours thus come from one reading of the alarm and cannot disagree.
    if (drawn_.alarm == 1) {
        back = alarmLowBackground_.toWxColour();
        fore = alarmLowText_.toWxColour();
    } else if (drawn_.alarm == 2) {
        back = alarmHighBackground_.toWxColour();
        fore = alarmHighText_.toWxColour();
    }
    // Without live values the text fades halfway into the background: black on white becomes a
    // middle grey. This comes after the alarm colours are chosen, so an alarm display fades within
    // its own colours.
    if (!isLive())
        fore = gw::mixColours(back, fore, 0.5);
    dc.SetBackground(wxBrush(back));
    // Clears the whole bitmap, also the part outside the client area, so no remains of an earlier
    // picture are left when the view grows again.
    dc.Clear();
    dc.SetTextForeground(fore);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    // The buffer only grows: the view is the window's client area.
    const wxSize client = GetClientSize();
    // The smaller of the two sizes is used, so the layout stays within the visible area when the
    // bitmap is larger and within the bitmap when the window is.
    const int width = std::min(client.x, bitmap.GetWidth());
    const int height = std::min(client.y, bitmap.GetHeight());
    const NumberGaugeBoxes boxes =
        numberGaugeBoxes(settings_, width, height, gw::dcDpiPercent(dc).y);
    if (!boxes.drawsText)
        return;
    // fitFont() must stay the last condition: it selects the fitted label font that DrawLabel then
    // uses. A label height of 0 percent gives an empty box, the fit fails and no label is drawn.
    if (settings_.showLabel() && !drawn_.label.empty() &&
        fitFont(dc, drawn_.label, labelFont, boxes.label))
        dc.DrawLabel(wxString(drawn_.label), boxes.label,
                     settings_.labelAlign() | settings_.labelVAlign());
    if (!settings_.showValue() || drawn_.value.empty())
        return;
    if (boxes.fitsValue) {
        // The font is fitted to the template, not to the value itself, so its size does not jump
        // when 999 becomes 1000. The fitted height may be less than the box; the value is still
        // aligned within the whole box below.
        const wxRect fit(boxes.value.x, boxes.value.y, boxes.value.width, boxes.fitHeight);
        if (!fitFont(dc, drawn_.fitTemplate, valueFont, fit))
            return;
    } else {
        // Needed although nothing is fitted: the context may still hold the label's font from
        // above.
        dc.SetFont(valueFont);
    }
    // The flags of the two directions use different bits and can be combined: right, 512, with
    // vertical centre, 2048, gives 2560.
    dc.DrawLabel(wxString(drawn_.value), boxes.value,
                 settings_.valueAlign() | settings_.valueVAlign());
}

// ---- value and input ---------------------------------------------------------

bool NumberView::onValueChanged(ParameterHandler&)
{
    // A hidden gauge spends no drawing on new values; the result tells the handler whether a
    // redraw was asked for.
    if (!IsShown())
        return false;
    redraw();
    return true;
}

void NumberView::onObjectChanged()
{
    // The limits are bound to the new object before the redraw, so that its values are not judged
    // by the limits of the previous one.
    limits_.bind(handler_.parameter());
    updateTitle();
    redraw();
}

bool NumberView::Show(bool show)
{
    // The handler is told even when the base finds the window already in that state and returns
    // false.
    handler_.setShown(show);
    return GaugeView::Show(show);
}

void NumberView::setInput(const korr::TMetaObjectID<vellora::Parameter>& input)
{
    // The handler takes the id first, since the limits are bound to the parameter it then holds.
    // onObjectChanged() is called directly, so title and drawing follow without depending on the
    // handler's own notification.
    setInputId(handler_, input);
    limits_.bind(handler_.parameter());
    onObjectChanged();
}

korr::TMetaObjectID<vellora::Parameter> NumberView::input()
{
    return inputIdOf(handler_);
}

void NumberView::onCommsStatusChanged()
{
    // draw() fades the text by isLive(), and a lost connection brings no new value that would
    // cause the redraw.
    redraw();
}

// ---- limits -------------------------------------------------------------------

void NumberView::setLimits(korr::ParamEntry*)
{
    // The property edits the entry in place; the next drawing reads it.
    resetPropertyValues();
    redraw();
}

void NumberView::editLimits()
{
    // Without an object the limits have nothing to apply to, so the menu entry and the command do
    // nothing.
    if (!limits_.object)
        return;
    // The dialog runs a modal loop, in which other events are handled and the view may be
    // destroyed. The dialog gets a test for that, and a false result returns before any member is
    // touched.
    korr::GuardedPtr<NumberView> self(this);
    if (!ParameterLimitsPolicy::runLimitsDialog(this, {&limits_}, [self] { return bool(self); }))
        return;
    layoutModified();
    resetPropertyValues();
    redraw();
}

bool NumberView::onSetLimits(bool, ActionEventArgs&)
{
    // The command counts as handled even when there is no object and no dialog appears.
    editLimits();
    return true;
}

// ---- appearance ---------------------------------------------------------------

template <class T, class Setter>
void NumberView::change(Setter setter, const T& value)
{
    (settings_.*setter)(value);
    // updateTitle() starts with a redraw, so the setters that go through change() need none of
    // their own. It runs also when the setting held or refused the value.
    updateTitle();
}

void NumberView::setDecimals(int places)
{
    // Out-of-range numbers are held by the settings and not refused: 20 becomes 14, and -5 becomes
    // -1, the object's own decimals.
    change(&NumberGaugeSettings::setDecimals, places);
}

void NumberView::setShowValue(bool on)
{
    change(&NumberGaugeSettings::setShowValue, on);
}

void NumberView::setShowLabel(bool on)
{
    change(&NumberGaugeSettings::setShowLabel, on);
}

void NumberView::setLabelHeightPercent(double percent)
{
    change(&NumberGaugeSettings::setLabelHeightPercent, percent);
}

void NumberView::setLabelHeightMax(double dp)
{
    change(&NumberGaugeSettings::setLabelHeightMax, dp);
}

void NumberView::setValueHeightPercent(double percent)
{
    change(&NumberGaugeSettings::setValueHeightPercent, percent);
}

void NumberView::setValueHeightMax(double dp)
{
    change(&NumberGaugeSettings::setValueHeightMax, dp);
}

void NumberView::setLabelText(const String& text)
{
    change(&NumberGaugeSettings::setLabelText, text);
}

void NumberView::setLabelAlign(int flags)
{
    // A flag of the other direction, such as 1024 for bottom, is refused by the settings and the
    // former alignment stays.
    change(&NumberGaugeSettings::setLabelAlign, flags);
}

void NumberView::setLabelVAlign(int flags)
{
    change(&NumberGaugeSettings::setLabelVAlign, flags);
}

void NumberView::setValueAlign(int flags)
{
    change(&NumberGaugeSettings::setValueAlign, flags);
}

void NumberView::setValueVAlign(int flags)
{
    change(&NumberGaugeSettings::setValueVAlign, flags);
}

void NumberView::setLowLimitText(const String& text)
{
    change(&NumberGaugeSettings::setLowLimitText, text);
}

void NumberView::setHighLimitText(const String& text)
{
    change(&NumberGaugeSettings::setHighLimitText, text);
}

void NumberView::setValueOverrideText(const String& text)
{
    change(&NumberGaugeSettings::setValueOverrideText, text);
}

void NumberView::setMaxLengthText(const String& text)
{
    change(&NumberGaugeSettings::setMaxLengthText, text);
}

void NumberView::setPrefixText(const String& text)
{
    // Compared in the bounded form, since that is what the settings store: a longer text with the
    // same first 1024 characters is no change and does not mark the layout modified.
    if (NumberGaugeSettings::bounded(text) == settings_.prefixText())
        return;
    settings_.setPrefixText(text);
    layoutModified();
    redraw();
}

void NumberView::setPostfixText(const String& text)
{
    if (NumberGaugeSettings::bounded(text) == settings_.postfixText())
        return;
    settings_.setPostfixText(text);
    layoutModified();
    redraw();
}

void NumberView::setUnitsAfterValue(bool on)
{
    // The units also enter the fit template, so switching them can change the size of the value
    // font and not just the text.
    settings_.setUnitsAfterValue(on);
    redraw();
}

void NumberView::setUnitsAfterLabel(bool on)
{
    settings_.setUnitsAfterLabel(on);
    redraw();
}

void NumberView::setLabelFont(const gw::FontSelection& font)
{
    labelFont_ = font;
    updateTitle();
}

void NumberView::setValueFont(const gw::FontSelection& font)
{
    valueFont_ = font;
    updateTitle();
}

// ---- properties ---------------------------------------------------------------

void NumberView::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    using korr::makeProperty;
    // The labels and help texts below pass through here, so the literals are the translation keys;
    // changing one loses its translation.
    const auto text = [](const char* t) { return translate(String(t)); };
    // Before the common properties, which find "appearance" under this title.
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), text("Apprearance"));
    korr::PropertyCategory* colours = model.findOrAddCategory(String("colours"), text("Colours"));
    GaugeView::defineProperties(model);

    korr::GuardedPtr<NumberView> self(this);
    // A property over a getter and a setter of the view; nothing once the
    // view has gone.
    const auto add = [&](auto policy, const char* key, const char* label, const char* help,
                         auto get, auto set, korr::Property* category) {
        using Value = typename decltype(policy)::ValueType;
        // The value type comes from the policy, and both accessors must agree with it. Once the
        // view has gone, reading gives a default value, which is null for a pointer, and writing
        // is ignored.
        auto property = makeProperty(
            std::move(policy),
            describeProperty(String(key), text(label), help ? text(help) : String()),
            [self, get]() -> Value { return self ? get(*self) : Value{}; },
            [self, set](const Value& value) {
                if (self)
                    set(*self, value);
            });
        model.addProperty(property.get(), category);
    };
    const auto yesNo = [&](const char* key, const char* label, const char* help, auto get,
                           auto set) {
        add(korr::YesNoPolicy(), key, label, help, get, set, appearance);
    };
    const auto real = [&](const char* key, const char* label, const char* help, auto get,
                          auto set) {
        add(korr::RealPropertyPolicy(), key, label, help, get, set, appearance);
    };
    const auto string = [&](const char* key, const char* label, const char* help, auto get,
                            auto set) {
        add(korr::StringPropertyPolicy(), key, label, help, get, set, appearance);
    };
    // The flag picks which set of alignment flags is offered, the same two sets that the settings
    // accept for the matching setter.
    const auto choice = [&](const char* key, const char* label, bool vertical, auto get, auto set) {
        add(vertical ? AlignmentPolicy::vertical() : AlignmentPolicy::horizontal(), key, label,
            nullptr, get, set, appearance);
    };
    const auto font = [&](const char* key, const char* label,
                          gw::FontSelection NumberView::*selection,
                          void (NumberView::*set)(const gw::FontSelection&)) {
        // Works with pointers to members instead of lambdas, so one helper serves both fonts. The
        // base font is handed over so that a selection is resolved as draw() resolves it.
        korr::RCPtr<gw::FontProperty> property(new gw::FontProperty(
            gw::FontPropertyPolicy(baseFont_), describeProperty(String(key), text(label)),
            [self, selection] { return self ? self.get()->*selection : gw::FontSelection(); },
            [self, set](const gw::FontSelection& chosen) {
                if (self)
                    (self.get()->*set)(chosen);
            }));
        model.addProperty(property.get(), appearance);
    };

    addInputProperty(model, handler_, String("parameter"), text("Input Value"),
                     text("The source of the value that will be displayed by the gauge."));
    addUpdateRateProperty(model, handler_);
    // Given no category, unlike the other properties made through these helpers, which go under
    // "appearance".
    add(
        korr::SignedIntPolicy(), "decimal_places", "Decimal Places", "Set to -1 for auto",
        [](NumberView& v) { return v.settings().decimals(); },
        [](NumberView& v, int places) { v.setDecimals(places); }, nullptr);
    yesNo(
        "display_units_text", "Display Units", "Show units after the number on the view.",
        [](NumberView& v) { return v.settings().unitsAfterValue(); },
        [](NumberView& v, bool on) { v.setUnitsAfterValue(on); });
    yesNo(
        "display_units_label", "Display Units (Label)", "Show units after the label on the view.",
        [](NumberView& v) { return v.settings().unitsAfterLabel(); },
        [](NumberView& v, bool on) { v.setUnitsAfterLabel(on); });
    string(
        "prefix_text", "Prefix Text", "Text to display before the value.",
        [](NumberView& v) { return v.settings().prefixText(); },
        [](NumberView& v, const String& t) { v.setPrefixText(t); });
    string(
        "postfix_text", "Postfix Text", "Text to display after the value.",
        [](NumberView& v) { return v.settings().postfixText(); },
        [](NumberView& v, const String& t) { v.setPostfixText(t); });
    // The getter hands out the entry itself, which is edited in place; the setter therefore stores
    // nothing and just refreshes the property values and the drawing.
    add(
        ParameterLimitsPolicy(), "limits", "Limits", "Set up alarm limits for this gauge.",
        [](NumberView& v) { return v.limits(); },
        [](NumberView& v, korr::ParamEntry* entry) { v.setLimits(entry); }, appearance);
    yesNo(
        "show_value", "Show Value", nullptr, [](NumberView& v) { return v.settings().showValue(); },
        [](NumberView& v, bool on) { v.setShowValue(on); });
    yesNo(
        "show_label", "Show Label", nullptr, [](NumberView& v) { return v.settings().showLabel(); },
        [](NumberView& v, bool on) { v.setShowLabel(on); });
    font("label_font", "Label Font", &NumberView::labelFont_, &NumberView::setLabelFont);
    font("value_font", "Value Font", &NumberView::valueFont_, &NumberView::setValueFont);
    // Zero percent with a cap of zero still fits the font, to the full height of the value box.
    real(
        "value_height_percent", "Value Height %",
        "A value of zero disables auto font size fitting if Value Height Max is set",
        [](NumberView& v) { return v.settings().valueHeightPercent(); },
        [](NumberView& v, double x) { v.setValueHeightPercent(x); });
    // The number is scaled by the context's DPI before use: 100 at 150 percent allows 150 pixels.
    // Zero means no cap.
    real(
        "value_height_max_dp", "Value Height Max [dp]",
        "Maximum font height of the value text, in device pixels",
        [](NumberView& v) { return v.settings().valueHeightMax(); },
        [](NumberView& v, double x) { v.setValueHeightMax(x); });
    real(
        "label_height_percent", "Label Height %", nullptr,
        [](NumberView& v) { return v.settings().labelHeightPercent(); },
        [](NumberView& v, double x) { v.setLabelHeightPercent(x); });
    real(
        "label_height_max_dp", "Label Height Max [dp]",
        "Maximum font height of the label, in device pixels",
        [](NumberView& v) { return v.settings().labelHeightMax(); },
        [](NumberView& v, double x) { v.setLabelHeightMax(x); });
    // Left empty, the label shows the object's display name.
    string(
        "label_text", "Label Text", nullptr, [](NumberView& v) { return v.settings().labelText(); },
        [](NumberView& v, const String& t) { v.setLabelText(t); });
    choice(
        "label_align", "Label Align", false,
        [](NumberView& v) { return v.settings().labelAlign(); },
        [](NumberView& v, int flags) { v.setLabelAlign(flags); });
    choice(
        "label_valign", "Label Vertical Align", true,
        [](NumberView& v) { return v.settings().labelVAlign(); },
        [](NumberView& v, int flags) { v.setLabelVAlign(flags); });
    choice(
        "value_align", "Value Align", false,
        [](NumberView& v) { return v.settings().valueAlign(); },
        [](NumberView& v, int flags) { v.setValueAlign(flags); });
    choice(
        "value_valign", "Value Vertical Align", true,
        [](NumberView& v) { return v.settings().valueVAlign(); },
        [](NumberView& v, int flags) { v.setValueVAlign(flags); });
    // While the value is below the alarm minimum this replaces the whole value text, units, prefix
    // and postfix included. Left empty, the value stays visible and the alarm shows by its
    // colours.
    string(
        "low_limit_text", "Low Limit Text", nullptr,
        [](NumberView& v) { return v.settings().lowLimitText(); },
        [](NumberView& v, const String& t) { v.setLowLimitText(t); });
    string(
        "high_limit_text", "High Limit Text", nullptr,
        [](NumberView& v) { return v.settings().highLimitText(); },
        [](NumberView& v, const String& t) { v.setHighLimitText(t); });
    // Shown in place of the live value, even without an input object. The alarm is still
    // evaluated, so the colours change and a limit text takes precedence over this one.
    string(
        "value_text", "Value Override Text", nullptr,
        [](NumberView& v) { return v.settings().valueOverrideText(); },
        [](NumberView& v, const String& t) { v.setValueOverrideText(t); });
    // Not a limit on the length: the text itself is measured to size the value font. "888.8" makes
    // the font fit a value of that width, and a longer value may then overrun the box.
    string(
        "max_length_text", "Max length Text", "Leave blank for auto",
        [](NumberView& v) { return v.settings().maxLengthText(); },
        [](NumberView& v, const String& t) { v.setMaxLengthText(t); });

    struct ColourRow
    {
        const char* key;
        const char* label;
        const char* help;
        gw::SmartColour NumberView::*colour;
    };
    // Pointers to members and not addresses of colours, so that one static table serves all views.
    // The labels are translated in the loop below, when the properties are made, and not when the
    // table is.
    static const ColourRow kColours[] = {
        {"bg_colour", "Background", "Background colour", &NumberView::background_},
        {"text_colour", "Text", "Text colour", &NumberView::text_},
        {"alarm_low_bg_colour", "Alarm Low Background", "Alarm Lower Limit Background colour",
         &NumberView::alarmLowBackground_},
        {"alarm_low_text_colour", "Alarm Low Text", "Alarm Lower Limit Text colour",
         &NumberView::alarmLowText_},
        {"alarm_high_bg_colour", "Alarm High Background", "Alarm Upper Limit Background colour",
         &NumberView::alarmHighBackground_},
        {"alarm_high_text_colour", "Alarm High Text", "Alarm Upper Limit Text colour",
         &NumberView::alarmHighText_},
    };
    // No setter is given here: a change of the colour comes back through colourWatch_, which
    // redraws the gauge.
    for (const ColourRow& row : kColours) {
        korr::RCPtr<korr::SmartColourProperty> colour(new korr::SmartColourProperty(
            String(row.key), text(row.label), this->*row.colour, text(row.help)));
        model.addProperty(colour.get(), colours);
    }
}

// ---- the rest of the view -----------------------------------------------------

void NumberView::setSession(IViewSession* session)
{
    // The base goes first because it puts the session into the holder that the handler is then
    // given. A null session leaves the handler connected, in line with the base, which keeps its
    // ECU in that case.
    GaugeView::setSession(session);
    if (session)
        handler_.setSession(parameterLinkHolder());
}

void NumberView::serialize(korr::Archive& archive)
{
    // The session is set before anything is read, so that what the reading sets already finds the
    // handler linked to the ECU and calibration.
    if (archive.loading())
        setSession(IViewSession::fromContext(archive));
    GaugeView::serialize(archive);
    if (!archive.loading()) {
        // The limits follow the base's part in the archive; the loading branch below must read in
        // the same order.
        limits_.serializeLimits(archive);
        return;
    }
    // A bound the layout gives no finite value keeps the one it had, also
    // when the reading fails part-way.
    const korr::LimitRange before = limits_.alarmRange;
    // The limits are read straight into the live entry, so a failure half-way can leave one bound
    // new and unusable. The catch repairs the range first and then lets the error go on to the
    // caller.
    try {
        limits_.serializeLimits(archive);
    } catch (...) {
        limits_.alarmRange = heldLimitRange(limits_.alarmRange, before);
        throw;
    }
    limits_.alarmRange = heldLimitRange(limits_.alarmRange, before);
    redraw();
}

void NumberView::onSettingsChanged(wxEvent& event)
{
    GaugeView::onSettingsChanged(event);
    redraw();
}

void NumberView::refresh()
{
    GaugeView::refresh();
    redraw();
}

void NumberView::updateTitle()
{
    // change() and the font setters rely on this redraw; a version that updated the title alone
    // would leave the old picture standing.
    redraw();
    GaugeView::updateTitle();
}

gw::Icon NumberView::icon()
{
    return gw::loadIconOrNone("gauge-value.png");
}

void NumberView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event)
{
    GaugeView::addContextMenuItems(menu, style, event);
    IViewHost* host = viewHost();
    // The command supplies wording, shortcut and icon when the host has it. Otherwise, as in a
    // view without a host, the entry still appears with the default texts set below.
    gw::Action* command = host ? host->command(cmd::context::setLimits) : nullptr;
    String label = translate(String("&Limits..."));
    String help = translate(String("Set input limits for the selected view."));
    gw::Icon image;
    if (command) {
        label = command->plainLabel();
        // The tab separates the label from the shortcut, by the toolkit's convention for menu
        // texts.
        if (!command->shortcutText().empty())
            label = label + String("\t") + command->shortcutText();
        image = command->icon();
        if (!command->statusText().empty())
            help = command->statusText();
    }
    korr::GuardedPtr<NumberView> self(this);
    // The entry calls editLimits() directly and not the command, so it acts on this view whichever
    // view has the focus. The guard covers a view destroyed while its menu is open.
    menu.appendItemWithHelp(label, help, image, [self] {
        if (self)
            self->editLimits();
    });
}

String NumberView::defaultTitle()
{
    const String name = handler_.inputName();
    // The fallback also serves a gauge whose input has no name, so the title is not left empty.
    return name.empty() ? translate(String("Number Gauge")) : name;
}

void NumberView::onPrintClient()
{
    redraw();
}

void registerNumberView()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // The test makes a repeated call harmless: the name is registered once.
    if (!registry.isRegistered(String("NumberView")))
        registry.registerView<NumberView>(String("NumberView"));
}

} // namespace txcore
