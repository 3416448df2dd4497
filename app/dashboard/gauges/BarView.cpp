/*
 * Paints a gauge in two canvas layers and keeps its scale, limits entry and alarm state in step.
 * drawBackground works out layout_, paints fillBitmap_ at the bar's size and sets barShown_;
 * drawForeground relies on all three, so a change to colours, scale or size has to go through the
 * background first. A new value normally costs only a foreground pass, and the background joins in
 * when the alarm state flips. View range changes travel both ways: setLimits pushes the entry into
 * the scale, onScaleChanged copies the scale back into the entry.
 */
#include "app/dashboard/gauges/BarView.h"

#include "app/dashboard/gauges/GaugeInput.h"
#include "app/docking/model/DockComponent.h"
#include "app/item_lists/LimitsDialog.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/FontSettings.h"
#include "ecu/objects/Parameter.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/DrawBitmapBlended.h"
#include "gui/graphics/DrawGradient.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"
#include "gui/windows/ModalLoop.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cmath>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

namespace {

// A preference entry, or what the colour takes while the preferences are
// not published.
void bindBarColour(gw::SmartColour& colour, const char* preference, const char* fallback)
{
    if (!colour.parse(String(preference)))
        colour.parse(String(fallback));
    // Runs after either parse, so the default is whichever of the two names was bound last.
    colour.makeCurrentDefault();
}

wxRect toWxRect(const BarRect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

} // namespace

BarView::BarView(wxWindow* parent)
    : GaugeView(parent), handler_(this, &BarView::onValueChanged)
{
    SetName("BarView");
    scale_.setScreenDpi(wxScreenDC().GetPPI().y);
    limits_.flags = kLimitsFlags;
    // The entry takes the scale's initial ends before the change callback is installed, so entry
    // and scale agree from the start.
    limits_.viewRange.lowerEnabled = true;
    limits_.viewRange.upperEnabled = true;
    limits_.viewRange.lower = vellora::Var::ofDouble(scale_.minimum());
    limits_.viewRange.upper = vellora::Var::ofDouble(scale_.maximum());
    // The callbacks stored below capture this guarded pointer instead of a bare this, and each
    // tests it before calling into the view.
    korr::GuardedPtr<BarView> self(this);
    scale_.setChanged([self] {
        if (self)
            self->onScaleChanged();
    });
    handler_.setObjectChangedHandler([self](ParameterHandler&) {
        if (self)
            self->onObjectChanged();
    });
    bindColours();
    setBestSize(gw::scaleByDpi(this, 100, 300));
    SetMinSize(wxSize(60, 80));
    // Attached last, because the painters read the colours, scale and limits set up above.
    canvas_.attach(this, gw::Canvas::painter<&BarView::drawBackground>(this),
                   gw::Canvas::painter<&BarView::drawForeground>(this));
}

BarView::~BarView()
{
    // Callbacks and painters are cut off while all members still exist. canvas_ is declared first
    // and therefore destroyed last, after the layout, colours and bitmap its painters read, so it
    // must not be able to paint any more by then.
    handler_.setObjectChangedHandler({});
    scale_.setChanged({});
    canvas_.attach(nullptr, gw::CanvasPainter{}, gw::CanvasPainter{});
}

void BarView::bindColours()
{
    bindBarColour(background_, "Preferences/GaugeBackground", "System/Window");
    bindBarColour(text_, "Preferences/GaugeText", "System/WindowText");
    bindBarColour(axis_, "Preferences/GaugeAxis", "System/WindowText");
    bindBarColour(minorAxis_, "Preferences/GaugeMinorAxis", "Named/Gray");
    bindBarColour(alarmBackground_, "Preferences/GaugeAlarmBackground", "Named/Red");
    bindBarColour(alarmText_, "Preferences/GaugeAlarmText", "Named/White");
    // The presets are added only when the preference does not parse, and before the fallback,
    // which names one of them.
    if (!fill_.parse(String("Preferences/GaugeFill"))) {
        gw::addPresetGradients();
        fill_.parse(String("Predefined/YellowToRed"));
    }
    fill_.makeCurrentDefault();
}

// ---- state ------------------------------------------------------------------------------------

void BarView::redrawAll()
{
    canvas_.invalidate(true);
}

void BarView::setOrientation(Orientation orientation)
{
    // The steps below exchange whatever width and height they find, so they must run once per real
    // change. Running them for an unchanged orientation would turn the pane and the minimum size
    // the wrong way round.
    if (!appearance_.setOrientation(orientation))
        return;
    redrawAll();
    if (!readingArchive_) {
        if (DockComponent* host = findHost()) {
            // The pane turns with the bar: its width and height change
            // places, and the page lays itself out again.
            const DockRect r = host->rect();
            // Height is passed as width and the reverse: a pane of 100 by 300 becomes 300 by 100
            // at the same corner.
            host->setRect(r.x, r.y, r.height, r.width, DockLayoutMode::RecordFractions);
            host->requestLayout();
            layoutModified();
        }
    }
    // Done during archive reading too, unlike the pane's rectangle: the initial minimum of 60 by
    // 80 becomes 80 by 60 for a horizontal bar.
    const wxSize minimum = GetMinSize();
    SetMinSize(wxSize(minimum.y, minimum.x));
}

void BarView::setDisplayValue(bool on)
{
    appearance_.setDisplayValue(on);
    redrawAll();
}

void BarView::setLabelDecimals(int decimals)
{
    appearance_.setLabelDecimals(decimals);
    redrawAll();
}

void BarView::setLimits(korr::ParamEntry* entry)
{
    if (!entry)
        return;
    // The caller's entry is moved from and should not be read afterwards. editLimits passes the
    // view's own entry, which skips the move but still needs everything below.
    if (entry != &limits_)
        limits_ = std::move(*entry);
    scale_.assignRange(limits_.viewRange.lower.toDouble(), limits_.viewRange.upper.toDouble());
    // Read back from the scale, so the entry shows the ends the scale really holds, even if they
    // differ from those requested.
    limits_.viewRange.lower = vellora::Var::ofDouble(scale_.minimum());
    limits_.viewRange.upper = vellora::Var::ofDouble(scale_.maximum());
    resetPropertyValues();
    // The current value is judged again against the new alarm limits.
    alarm_ = handler_.parameter() && limits_.alarmState(handler_.currentValue().toDouble()) != 0;
    redrawAll();
}

// Without an object in the entry no dialog opens and the view just takes the focus. The dialog
// lives in an inner block, so it is destroyed before the new limits are applied and the focus is
// set.
void BarView::editLimits()
{
    if (limits_.object) {
        korr::GuardedPtr<BarView> self(this);
        bool accepted = false;
        korr::ParamEntry edited;
        {
            // Parented to the frame: a dialog inside the view's window would
            // count as focus inside its docked window, which raises that
            // window's frame over the dialog.
            wxWindow* top = wxGetTopLevelParent(this);
            korr::LimitsDialog dialog(top ? top : this, limits_.flags);
            dialog.loadEntry(limits_);
            // Events are handled while the dialog is open, so the view may be destroyed in the
            // meantime. limits_ is a member, hence self is tested before saveEntry writes to it
            // and again before any other member is used.
            accepted = gw::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) ==
                       korr::LimitsDialog::kOkId;
            if (accepted && self)
                dialog.saveEntry(limits_);
        }
        if (!self)
            return;
        if (accepted) {
            // The dialog has already written into limits_; passing it to setLimits carries the new
            // ends to the scale and judges the alarm again.
            setLimits(&limits_);
            layoutModified();
        }
    }
    SetFocus();
}

// Returns false for a view that is not on screen, leaving alarm_ and the canvas as they were, and
// true once a repaint has been requested.
bool BarView::onValueChanged(ParameterHandler& handler)
{
    if (!IsShownOnScreen())
        return false;
    const double value = handler.currentValue().toDouble();
    const bool alarm = handler.parameter() && limits_.alarmState(value) != 0;
    // The background layer is painted in the alarm or normal colours, so it has to be redone when
    // the state flips, but not for each value.
    if (alarm != alarm_) {
        alarm_ = alarm;
        canvas_.invalidate(false);
    }
    canvas_.invalidateTop(false);
    Refresh(false);
    return true;
}

void BarView::onObjectChanged()
{
    vellora::Parameter* parameter = handler_.parameter();
    // The entry is bound before the scale gets the object: if the scale reports a change from
    // that, onScaleChanged writes into an entry that already belongs to the new parameter.
    limits_.bind(parameter);
    scale_.setObject(parameter);
    updateTitle();
    Refresh();
    Update();
}

// The counterpart of setLimits for changes that start in the scale. Refresh only marks the window
// for painting; Update then paints it at once instead of waiting for the event loop.
void BarView::onScaleChanged()
{
    limits_.viewRange.lower = vellora::Var::ofDouble(scale_.minimum());
    limits_.viewRange.upper = vellora::Var::ofDouble(scale_.maximum());
    redrawAll();
    Refresh();
    Update();
    resetPropertyValues();
}

bool BarView::Show(bool show)
{
    handler_.setShown(show);
    return GaugeView::Show(show);
}

void BarView::setInput(const korr::TMetaObjectID<vellora::Parameter>& input)
{
    setInputId(handler_, input);
    // Binds whatever the handler holds after the new id, which is null when no parameter has been
    // found for it.
    limits_.bind(handler_.parameter());
}

korr::TMetaObjectID<vellora::Parameter> BarView::input()
{
    return inputIdOf(handler_);
}

void BarView::onCommsStatusChanged()
{
    // Whether values are live decides how the fill and the value text are blended, and that can
    // change without a new value arriving.
    redrawAll();
}

// ---- colours and texts ------------------------------------------------------------------------

wxColour BarView::backColour() const
{
    // Background and text colours switch on the same flag, so alarm text is not paired with the
    // normal background.
    return (alarm_ ? alarmBackground_ : background_).toWxColour();
}

wxColour BarView::foreColour() const
{
    return (alarm_ ? alarmText_ : text_).toWxColour();
}

wxColour BarView::valueColour() const
{
    // Without live values the text lies halfway between the two colours, for example black on
    // white becomes a middle grey.
    return isLive() ? foreColour() : gw::mixColours(backColour(), foreColour(), 0.5);
}

String BarView::valueLabel() const
{
    if (!handler_.parameter())
        return String();
    // The units as the user's unit preferences show them.
    const String units = handler_.unitsText();
    // A value text of 850 with units rpm gives "850 rpm"; without units no trailing space is
    // added.
    return units.empty() ? handler_.valueText() : handler_.valueText() + String(" ") + units;
}

// ---- drawing ----------------------------------------------------------------------------------

namespace {

// The label font: the window's font at the scale's pixel size for the
// context's resolution, not below the user's minimum point size.
wxFont barLabelFont(const wxWindow& window, const wxDC& dc, double pixels)
{
    wxFont font = window.GetFont();
    // A context that reports no usable resolution counts as 96 pixels per inch, which also keeps
    // the division below from dividing by zero.
    const int ppi = dc.GetPPI().y > 0 ? dc.GetPPI().y : 96;
    // A point is 1/72 inch: 16 pixels at 96 per inch make 12 points, and 15 pixels make 11.25, cut
    // to 11 before the minimum is applied.
    const int points = korr::applyMinFontSize(int(pixels * 72.0 / ppi));
    font.SetPointSize(std::max(points, 1));
    return font;
}

} // namespace

void BarView::drawBackground(wxBitmap& bitmap)
{
    ++backgroundDraws_;
    // Cleared first and set again only at the very end, so both early returns below leave the
    // foreground without a bar to fill.
    barShown_ = false;
    wxMemoryDC dc(bitmap);
    const wxColour back = backColour();
    const wxColour fore = foreColour();
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    // The font must be selected before the text extents below are measured, as the layout is built
    // from them.
    dc.SetFont(barLabelFont(*this, dc, scale_.labelFontSize()));
    const wxColour axis = axis_.toWxColour();
    dc.SetPen(wxPen(axis, 1, wxPENSTYLE_SOLID));
    dc.SetTextBackground(back);
    dc.SetTextForeground(fore);
    vellora::Parameter* parameter = handler_.parameter();
    if (!parameter)
        return;

    const wxSize client = GetClientSize();
    const wxSize digits = dc.GetTextExtent("8888");
    BarLayoutInput in;
    in.clientWidth = client.x;
    in.clientHeight = client.y;
    in.dpiPercent = gw::dpiPercent(this);
    in.horizontal = horizontal();
    in.displayValue = displayValue();
    in.textHeight = dc.GetCharHeight();
    in.digitsWidth = digits.x;
    in.digitsHeight = digits.y;
    in.minimum = scale_.minimum();
    in.maximum = scale_.maximum();
    in.majorTicks = scale_.majorTicks();
    const int decimals = labelDecimals();
    // A negative number of decimals leaves the format to the parameter itself; zero or more
    // formats with that many decimals. The same function serves measuring and drawing, so the room
    // reserved fits the text drawn.
    const auto label = [parameter, decimals](double value) {
        if (decimals < 0)
            return parameter->formatReal(vellora::Var::ofDouble(value));
        return String(formatGaugeNumber(value, decimals));
    };
    // Holds references to the local dc and label, so it may be called only while this method runs.
    in.labelWidth = [&dc, &label](double value) { return dc.GetTextExtent(label(value)).x; };
    layout_ = layoutBar(in);
    // layout_ is already stored here, because the foreground still takes the value text's position
    // from it when there is no bar.
    if (!layout_.hasScale)
        return;

    const bool across = horizontal();
    const BarRect& r = layout_.frame;
    const int m = layout_.margin;
    for (const BarTick& tick : layout_.ticks) {
        const String text = label(tick.value);
        const int width = dc.GetTextExtent(text).x;
        const BarPoint at = barLabelPosition(layout_, across, tick, width, digits.y);
        if (across) {
            // The frame's last pixel row: y 10 and height 20 give 29. DrawLine leaves out its end
            // point, so with a margin of 6 the tick covers 29 to 34.
            const int e = r.y + r.height - 1;
            dc.DrawLine(tick.position, e, tick.position, e + m);
        } else {
            const int e = r.x + r.width - 1;
            dc.DrawLine(e, tick.position, e + m, tick.position);
        }
        dc.DrawText(text, at.x, at.y);
    }
    wxPen grid(minorAxis_.toWxColour(), 1, wxPENSTYLE_USER_DASH);
    // Static because wxPen keeps a pointer to the dash array rather than a copy, so the array must
    // outlive the pen.
    static const wxDash kGridDashes[] = {0, 2};
    grid.SetDashes(2, kGridDashes);
    dc.SetPen(grid);
    for (const BarTick& tick : layout_.ticks) {
        if (across)
            dc.DrawLine(tick.position, r.y, tick.position, r.y + r.height - 1);
        else
            dc.DrawLine(r.x, tick.position, r.x + r.width - 1, tick.position);
    }
    dc.SetPen(wxPen(axis, 1, wxPENSTYLE_SOLID));
    // With a filled brush the rectangle would paint over the grid lines just drawn; this way only
    // the outline is drawn on top of them.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(toWxRect(r));
    if (layout_.hasZeroLine) {
        if (across)
            dc.DrawLine(layout_.zeroLine, r.y, layout_.zeroLine, r.y + r.height - 1);
        else
            dc.DrawLine(r.x, layout_.zeroLine, r.x + r.width - 1, layout_.zeroLine);
    }

    const BarRect& bar = layout_.barRect;
    // The bitmap is replaced only when the bar's size changes, but its content is repainted each
    // time, since gradient, colours, direction or zero position may differ.
    if (!fillBitmap_.IsOk() || fillBitmap_.GetWidth() != bar.width ||
        fillBitmap_.GetHeight() != bar.height)
        fillBitmap_ = wxBitmap(bar.width, bar.height, 24);
    {
        // The inner block ends the memory context and so releases the bitmap, which drawForeground
        // later cuts pieces from.
        wxMemoryDC fillDc(fillBitmap_);
        fillDc.SetBackground(wxBrush(back));
        fillDc.Clear();
        const gw::Gradient& gradient = fill_.value();
        for (const BarGradientStrip& strip :
             barGradientStrips(bar.width, bar.height, across, layout_.zero))
            gw::drawGradient(fillDc, toWxRect(strip.rect), gradient, strip.direction);
    }
    barShown_ = true;
}

void BarView::drawForeground(wxBitmap& bitmap)
{
    ++foregroundDraws_;
    if (!fillBitmap_.IsOk())
        return;
    wxMemoryDC dc(bitmap);
    // Read once, so that bar and value text agree within one paint.
    const bool live = isLive();
    vellora::Parameter* parameter = handler_.parameter();
    // barShown_ matters besides the bitmap check: fillBitmap_ may still hold the gradient of an
    // earlier layout when the latest background found no room for a scale.
    if (barShown_ && parameter) {
        const BarRect& bar = layout_.barRect;
        const bool across = horizontal();
        const double f = scale_.fraction(handler_.currentValue());
        const BarRect fill = barFillRect(bar, across, f, layout_.zero);
        // Only the part of the gradient the value reaches; the rectangle
        // lies inside the bar, so it lies inside the fill bitmap.
        const wxRect part = toWxRect(fill).Intersect(toWxRect(bar));
        if (part.width > 0 && part.height > 0) {
            // Window coordinates become bitmap coordinates by subtracting the bar's corner. With
            // the bar at 40,10 and the part at 40,110 the piece starts at 0,100. The gradient thus
            // stays fixed to the bar and is uncovered by the value, not stretched to it.
            const wxBitmap piece =
                fillBitmap_.GetSubBitmap(wxRect(part.x - bar.x, part.y - bar.y, part.width,
                                                part.height));
            if (live)
                dc.DrawBitmap(piece, part.x, part.y, false);
            else
                gw::drawBitmapBlended(piece, dc, 0.5, part);
        }
        BarLine line;
        // The fill may have covered the zero line of the background layer, so it is drawn again on
        // top: first solid in the background colour, then dashed in the axis colour, which keeps
        // it visible against the gradient.
        if (barForegroundZeroLine(bar, across, layout_.zero, &line)) {
            dc.SetPen(wxPen(backColour(), 1, wxPENSTYLE_SOLID));
            dc.DrawLine(line.x1, line.y1, line.x2, line.y2);
            wxPen dashed(axis_.toWxColour(), 1, wxPENSTYLE_USER_DASH);
            static const wxDash kZeroDashes[] = {0, 4};
            dashed.SetDashes(2, kZeroDashes);
            dc.SetPen(dashed);
            dc.DrawLine(line.x1, line.y1, line.x2, line.y2);
        }
    }
    if (displayValue() && parameter) {
        dc.SetFont(barLabelFont(*this, dc, scale_.labelFontSize()));
        dc.SetTextForeground(live ? foreColour() : gw::mixColours(backColour(), foreColour(), 0.5));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        const String text = valueLabel();
        const int width = dc.GetTextExtent(text).x;
        // valueX is the text's last pixel column: with valueX 99 and a width of 40 the text starts
        // at 60 and covers 60 to 99.
        dc.DrawText(text, layout_.valueX - width + 1, layout_.valueY);
    }
}

// ---- AppView ----------------------------------------------------------------------------------

void BarView::defineProperties(korr::PropertyModel& model)
{
    GaugeView::defineProperties(model);
    addInputProperty(model, handler_, String("parameter"), translate(String("Input Value")),
                     translate(String("The input value that will be displayed by the bar.")));
    handler_.addUpdateRateProperty(
        model, String("update_rate"), translate(String("Update Rate")),
        translate(String("Rate at which the input value is requested from the ECU.")));
    defineBarProperties(model, this);
}

void BarView::setSession(IViewSession* session)
{
    // The base class goes first, so parameterLinkHolder is asked with the new session in place. A
    // null session reaches the base class but leaves the handler's session alone.
    GaugeView::setSession(session);
    if (session)
        handler_.setSession(parameterLinkHolder());
}

void BarView::serialize(korr::Archive& archive)
{
    // Set for writing as well as loading, and tested only by setOrientation. It must be cleared on
    // the exception path too, or later orientation changes would no longer turn the pane.
    readingArchive_ = true;
    try {
        // The session comes before the archived content, so the handler already has its link
        // holder when the stored input is read.
        if (archive.loading())
            setSession(IViewSession::fromContext(archive));
        GaugeView::serialize(archive);
        limits_.serializeLimits(archive);
    } catch (...) {
        readingArchive_ = false;
        throw;
    }
    readingArchive_ = false;
    // Switched on again whatever the archive contained, because this view's range may not be
    // disabled.
    limits_.viewRange.lowerEnabled = true;
    limits_.viewRange.upperEnabled = true;
    if (archive.loading())
        redrawAll();
}

void BarView::refresh()
{
    GaugeView::refresh();
    redrawAll();
}

gw::Icon BarView::icon()
{
    return gw::loadIconOrNone("gauge-bar.png");
}

void BarView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style, wxContextMenuEvent* event)
{
    GaugeView::addContextMenuItems(menu, style, event);
    IViewHost* host = viewHost();
    // A known host command supplies label, help and icon, so the menu matches the rest of the
    // program. The item calls editLimits directly in either case and therefore works without a
    // host.
    gw::Action* command = host ? host->command(cmd::context::setLimits) : nullptr;
    String label = translate(String("&Limits...\tAlt-L"));
    String help = translate(String("Set input limits for the selected view."));
    gw::Icon image;
    if (command) {
        label = command->label();
        if (!command->statusText().empty())
            help = command->statusText();
        image = command->icon();
    }
    korr::GuardedPtr<BarView> self(this);
    menu.appendItemWithHelp(label, help, image, [self] {
        if (self)
            self->editLimits();
    });
}

bool BarView::onSetLimits(bool, ActionEventArgs&)
{
    // Both arguments are ignored; the dialog has been closed again by the time true is returned.
    editLimits();
    return true;
}

String BarView::defaultTitle()
{
    const String name = handler_.inputName();
    return name.empty() ? String("Bar Gauge") : name;
}

void BarView::onPrintClient()
{
    redrawAll();
}

// ---- registration -----------------------------------------------------------------------------

void registerBarView()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // Makes repeated calls harmless, as the name is registered only when it is not there yet.
    if (!registry.isRegistered(String("BarView")))
        registry.registerView<BarView>(String("BarView"));
}

} // namespace txcore
