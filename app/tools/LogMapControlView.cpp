/*
 * Shows the live state of a log map's automapping and edits its settings. The model set on the
 * view supplies a handler; the handler's update signal merely marks the view dirty, and a shared
 * animation timer, connected while the view is shown, redraws the three value labels when it finds
 * that mark. In the other direction, edits, the method choice and the properties go through one
 * function that writes the settings to the handler. The eight number edits live in one array whose
 * index is shared by the builder, the filling code, the setter table and the property rows, so
 * these four must change together. The session has to be set before a log map is attached or a
 * saved model is looked up.
 */
#include "app/tools/LogMapControlView.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/object_views/SessionModels.h"
#include "app/session/Session.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/objects/LogMap.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/ToggleButton.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

namespace korr {

namespace {

namespace gw = gui::wx;

String t(const char* text)
{
    return translate(String(text));
}

// The default number formatting of the shown values and the edits.
String numberText(double value)
{
    return FormatArgs::doubleText(value, 'g', -1);
}

// Reads a number with a decimal point whatever the locale. Blank text, trailing characters as in
// "1x", infinities and NaN are refused, and `value` is then left as it was.
bool parseNumber(const wxString& text, double& value)
{
    double parsed = 0.0;
    const wxString trimmed = wxString(text).Trim().Trim(false);
    if (trimmed.empty() || !trimmed.ToCDouble(&parsed) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// Black or white, whichever stands out more against the colour.
wxColour contrastingText(const wxColour& colour)
{
    // Undoes the sRGB curve, since luminance has to be summed from linear light.
    const auto channel = [](unsigned char c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * channel(colour.Red()) + 0.7152 * channel(colour.Green()) +
                     0.0722 * channel(colour.Blue());
    // Compares the contrast ratio against black with the one against white; they meet at a
    // luminance near 0.18. The toggle's green (2, 202, 2) comes to about 0.42 and gets black, its
    // red (200, 55, 55) to about 0.15 and gets white.
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? *wxBLACK : *wxWHITE;
}

} // namespace

// ---- Texts -----------------------------------------------------------------

double LogMapControlView::roundForDisplay(double value)
{
    // Zero has no finite logarithm, so it must leave before the digit count is worked out.
    if (!std::isfinite(value) || value == 0.0)
        return value;
    // Large values keep three decimals, 1234.56789 giving 1234.568. The rule below would eat into
    // their whole digits and turn 12345 into 12300.
    if (std::fabs(value) >= 1000.0)
        return std::round(value * 1000.0) / 1000.0;
    // Keeps three significant digits. For 12.345 the logarithm rounds up to 2, leaving 1 decimal
    // and 12.3; for 0.012345 it rounds up to -1, leaving 4 decimals and 0.0123.
    const int digits = 3 - int(std::ceil(std::log10(std::fabs(value))));
    const double factor = std::pow(10.0, digits);
    return std::round(value * factor) / factor;
}

String LogMapControlView::targetErrorText(double error)
{
    const double e = roundForDisplay(error);
    // A tiny error still shows its direction: 0.0004 reads "+0.000" and -0.0004 reads "-0.000".
    // Exactly zero gets the unsigned text.
    if (std::fabs(e) < 0.001) {
        if (e == 0.0)
            return String("0.0");
        return String(e > 0 ? "+0.000" : "-0.000");
    }
    return numberText(e);
}

String LogMapControlView::mapAdjustmentText(double change, double percentRaw)
{
    return numberText(roundForDisplay(change)) + String(" (") +
           numberText(roundForDisplay(percentRaw)) + String("% raw)");
}

String LogMapControlView::capturingText(double siteWeight, double weightBeforeChange)
{
    // Stays 0 when no weight is required, which also avoids dividing by zero.
    int percent = 0;
    if (weightBeforeChange > 0.0)
        percent = int(std::min(siteWeight / weightBeforeChange * 100.0, 100.0));
    return FormatArgs::doubleText(double(percent), 'f', 0) + String(" %");
}

// ---- Construction ----------------------------------------------------------

LogMapControlView::LogMapControlView(wxWindow* parent)
    : MetaModelView(parent, "LogMapControlView", wxTAB_TRAVERSAL)
{
    build();
    restyleToggle();
    try {
        assignHelpId("LogMapControlView/enableAutomapping", toggle_);
        assignHelpId("LogMapControlView/apply", apply_);
    } catch (const std::exception&) {
        // Without the help table the buttons keep their own labels.
    }
    // Repeated after the help ids are assigned, so that the toggle's state-dependent label and the
    // apply label below are the last ones set.
    restyleToggle();
    apply_->SetLabel(t("&Apply One Adjustment"));
    // Brings the optional sections in line with the flags' initial values and computes the first
    // minimum size.
    applySectionVisibility();
}

LogMapControlView::~LogMapControlView()
{
    // Both connections call back into this view, so they are cut before its members go.
    handlerConnection_.disconnect();
    timerConnection_.disconnect();
}

void LogMapControlView::build()
{
    const int dpi = gw::dpiPercent(this);
    // Scales a pixel count by the DPI percentage in whole numbers: at 150 percent, 5 becomes 7.
    const auto px = [dpi](int n) { return n * dpi / 100; };
    const auto label = [](wxWindow* parent, const char* text) {
        return new wxStaticText(parent, wxID_ANY, wxString(t(text)));
    };
    const auto grid = [&] {
        auto* g = new wxFlexGridSizer(2, px(5), px(5));
        g->AddGrowableCol(1);
        return g;
    };
    // Makes a number edit and files it under `index`. The indexes are 0 accuracy, 1 weight, 2
    // multiplier, 3 offset, 4 and 5 the absolute limits up and down, 6 and 7 the percent limits up
    // and down.
    const auto edit = [&](wxWindow* parent, int index, int minWidth) {
        wxFloatingPointValidator<double> validator;
        auto* e = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition,
                                 wxSize(px(minWidth), -1), 0, validator);
        e->SetMinSize(wxSize(px(minWidth), -1));
        e->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { onControlChanged(); });
        edits_[index] = e;
        return e;
    };
    const int centred = wxALIGN_CENTER_VERTICAL;

    outer_ = new wxBoxSizer(wxVERTICAL);

    automapping_ = new wxStaticBoxSizer(wxVERTICAL, this, t("Automapping"));
    // Controls inside the group are created as children of its static box, not of the view. `box`
    // is pointed at the next group's box before that group is filled.
    wxWindow* box = automapping_->GetStaticBox();
    auto* values = grid();
    capturing_ = new wxStaticText(box, wxID_ANY, wxString());
    targetError_ = new wxStaticText(box, wxID_ANY, wxString());
    mapAdjustment_ = new wxStaticText(box, wxID_ANY, wxString());
    values->Add(label(box, "Capturing:"), 0, centred);
    values->Add(capturing_, 1, centred | wxEXPAND);
    values->Add(label(box, "Target Error:"), 0, centred);
    values->Add(targetError_, 1, centred | wxEXPAND);
    values->Add(label(box, "Map Adjustment:"), 0, centred);
    values->Add(mapAdjustment_, 1, centred | wxEXPAND);
    automapping_->Add(values, 0, wxEXPAND | wxALL, px(5));
    toggle_ = new gw::ToggleButton(box, gw::loadIcon("play.png"), t("Start Auto Mapping"));
    toggle_->toggled.connect(this, [this](bool on) { setAutomapping(on); });
    automapping_->Add(toggle_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, px(5));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    restart_ = new gw::Button(box, gw::loadIcon("zero-clear.png"), t("Restart Capturing"));
    restart_->clicked.connect(this, [this] { resetLogMapCapture(); });
    apply_ = new gw::Button(box, gw::loadIcon("store-flash.png"), t("&Apply One Adjustment"));
    // The handler is fetched at the click, not captured, because setting another model replaces
    // it.
    apply_->clicked.connect(this, [this] {
        if (LogMapHandler* h = handler_.get())
            h->applyOneAdjustment();
    });
    row->Add(restart_, 1, wxEXPAND | wxRIGHT, px(5));
    row->Add(apply_, 1, wxEXPAND);
    automapping_->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, px(5));
    outer_->Add(automapping_, 0, wxEXPAND | wxALL, px(5));

    targeting_ = new wxStaticBoxSizer(wxVERTICAL, this, t("Targeting"));
    box = targeting_->GetStaticBox();
    auto* targets = grid();
    targets->Add(label(box, "Target Accuracy"), 0, centred);
    targets->Add(edit(box, 0, 80), 1, wxEXPAND);
    targets->Add(label(box, "Weight Before Change"), 0, centred);
    targets->Add(edit(box, 1, 80), 1, wxEXPAND);
    targeting_->Add(targets, 0, wxEXPAND | wxALL, px(5));
    outer_->Add(targeting_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, px(5));

    modifications_ = new wxStaticBoxSizer(wxVERTICAL, this, t("Modifications"));
    box = modifications_->GetStaticBox();
    auto* mods = grid();
    method_ = new wxChoice(box, wxID_ANY);
    // The order matters: filling the controls and the method property both treat entry 0 as
    // Percentage and entry 1 as Additive.
    method_->Append(t("Percentage"));
    method_->Append(t("Additive"));
    method_->SetSelection(0);
    method_->SetMinSize(wxSize(px(80), -1));
    method_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { onControlChanged(); });
    mods->Add(label(box, "Modify Base Map By"), 0, centred);
    mods->Add(method_, 1, wxEXPAND);
    mods->Add(label(box, "Multiplier"), 0, centred);
    mods->Add(edit(box, 2, 80), 1, wxEXPAND);
    mods->Add(label(box, "Offset"), 0, centred);
    mods->Add(edit(box, 3, 80), 1, wxEXPAND);
    modifications_->Add(mods, 0, wxEXPAND | wxALL, px(5));
    outer_->Add(modifications_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, px(5));

    limits_ = new wxStaticBoxSizer(wxVERTICAL, this, t("Limit Changes to Map"));
    box = limits_->GetStaticBox();
    auto* limitGrid = grid();
    // Puts an upward and a downward limit side by side; the arguments are the edit indexes of the
    // two.
    const auto pair = [&](int plus, int minus) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(label(box, "+"), 0, centred | wxRIGHT, px(5));
        r->Add(edit(box, plus, 30), 1, wxEXPAND | wxRIGHT, px(5));
        r->Add(label(box, "-"), 0, centred | wxRIGHT, px(5));
        r->Add(edit(box, minus, 30), 1, wxEXPAND);
        return r;
    };
    limitGrid->Add(label(box, "Max Absolute Change"), 0, centred);
    limitGrid->Add(pair(4, 5), 1, wxEXPAND);
    limitGrid->Add(label(box, "Max Percent Change"), 0, centred);
    limitGrid->Add(pair(6, 7), 1, wxEXPAND);
    limits_->Add(limitGrid, 0, wxEXPAND | wxALL, px(5));
    outer_->Add(limits_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, px(5));

    // The window now owns the sizer tree. The kept pointers to the sections are used later to show
    // and hide them.
    SetSizer(outer_);
}

// ---- Sections and the toggle -------------------------------------------------

bool LogMapControlView::targetingShown() const
{
    // A section needs its own flag and the advanced flag, so switching advanced off hides all
    // three without losing their individual choices.
    return showTarget_ && showAdvanced_;
}

bool LogMapControlView::modificationsShown() const
{
    return showModification_ && showAdvanced_;
}

bool LogMapControlView::limitsShown() const
{
    return showMaximum_ && showAdvanced_;
}

void LogMapControlView::setFlag(bool& flag, bool on)
{
    // Setting the same value again costs no layout.
    if (flag == on)
        return;
    flag = on;
    applySectionVisibility();
    // Needed for the next call to do anything, as refreshValues returns at once while nothing is
    // dirty.
    dirty_ = true;
    refreshValues();
}

// Applies the flags to the sizer and republishes the size the view needs, both as its best size
// and as the style sheet's minimum. Anything that changes a flag directly, as loading does, has to
// call this afterwards.
void LogMapControlView::applySectionVisibility()
{
    outer_->Show(targeting_, targetingShown(), true);
    outer_->Show(modifications_, modificationsShown(), true);
    outer_->Show(limits_, limitsShown(), true);
    Layout();
    // Measured after the sections are shown or hidden, because a sizer leaves hidden items out of
    // its minimum.
    const wxSize best = outer_->GetMinSize();
    setBestSize(best);
    const auto pixels = [](int n) { return std::to_string(n) + "px"; };
    defaultStyleSheet().set("min_width", pixels(best.x));
    defaultStyleSheet().set("min_height", pixels(best.y));
    // The parent has to lay out again too, since the room this view asks for may have changed.
    if (wxWindow* parent = GetParent())
        parent->Layout();
}

bool LogMapControlView::automappingPressed() const
{
    return toggle_->GetValue();
}

void LogMapControlView::setAutomapping(bool on)
{
    toggle_->SetValue(on);
    // The handler is told only when it has a base map.
    if (LogMapHandler* h = handler_.get())
        if (h->baseMap())
            h->setAutomappingEnabled(on);
    restyleToggle();
}

// Derives colours, label and icon from the toggle's current value, so it must be called after each
// change of that value.
void LogMapControlView::restyleToggle()
{
    const bool on = toggle_->GetValue();
    const bool dark = gw::isDarkTheme();
    const wxColour colour = on ? (dark ? wxColour(255, 85, 85) : wxColour(200, 55, 55))
                               : (dark ? wxColour(95, 211, 95) : wxColour(2, 202, 2));
    const wxColour lighter = colour.ChangeLightness(120);
    const wxColour text = contrastingText(colour);
    // Normal and pushed share one colour, as do the two hover states: the colour tells running
    // from stopped, and pressing does not alter it.
    toggle_->setBackgroundNormal(gw::SmartColour(colour));
    toggle_->setBackgroundPushed(gw::SmartColour(colour));
    toggle_->setBackgroundHover(gw::SmartColour(lighter));
    toggle_->setBackgroundHoverPushed(gw::SmartColour(lighter));
    toggle_->setForegroundNormal(gw::SmartColour(text));
    toggle_->setForegroundPushed(gw::SmartColour(text));
    toggle_->setForegroundHover(gw::SmartColour(text));
    toggle_->setForegroundHoverPushed(gw::SmartColour(text));
    toggle_->SetLabel(t(on ? "Stop Auto Mapping" : "Start Auto Mapping"));
    // The icon is tinted like the text, so it stays readable on the red and on the green.
    const gw::Icon icon = gw::loadIcon(on ? "stop.png" : "play.png").colourised(text);
    toggle_->SetBitmap(icon.bundle());
    toggle_->Refresh();
}

// ---- The handler's values ------------------------------------------------------

void LogMapControlView::setEditNumber(int index, double value)
{
    // ChangeValue sends no text event, unlike SetValue, so a number set by code is not written
    // back as if the user had typed it.
    edits_[index]->ChangeValue(numberText(value));
}

// Copies the handler's settings into the controls. Without a handler the controls keep what they
// show.
void LogMapControlView::fillControls()
{
    LogMapHandler* h = handler_.get();
    if (!h)
        return;
    // While this is set, onControlChanged returns at once, so a half-filled form cannot overwrite
    // the handler's settings.
    updatingControls_ = true;
    setEditNumber(0, h->targetAccuracy());
    setEditNumber(1, h->weightBeforeChange());
    setEditNumber(2, h->modMultiplier());
    setEditNumber(3, h->modOffset());
    setEditNumber(4, h->maxValueChangePositive());
    setEditNumber(5, h->maxValueChangeNegative());
    setEditNumber(6, h->maxPercentChangePositive());
    setEditNumber(7, h->maxPercentChangeNegative());
    method_->SetSelection(h->modMethod() == LogMapModMethod::Additive ? 1 : 0);
    toggle_->SetValue(h->isAutomappingEnabled());
    restyleToggle();
    updatingControls_ = false;
}

// Writes the whole form on any change, not just the control that changed.
void LogMapControlView::onControlChanged()
{
    LogMapHandler* h = handler_.get();
    if (updatingControls_ || !h)
        return;
    using Setter = void (LogMapHandler::*)(double);
    // The position in this table is the edit index, so the order must match the edits as built.
    static constexpr Setter setters[8] = {
        &LogMapHandler::setTargetAccuracy,
        &LogMapHandler::setWeightBeforeChange,
        &LogMapHandler::setModMultiplier,
        &LogMapHandler::setModOffset,
        &LogMapHandler::setMaxValueChangePositive,
        &LogMapHandler::setMaxValueChangeNegative,
        &LogMapHandler::setMaxPercentChangePositive,
        &LogMapHandler::setMaxPercentChangeNegative,
    };
    for (int i = 0; i < 8; ++i) {
        double value = 0.0;
        // An edit that is empty or half typed is skipped, and the handler keeps its previous value
        // for it.
        if (parseNumber(edits_[i]->GetValue(), value))
            (h->*setters[i])(value);
    }
    h->setModMethod(logMapModMethodFromText(String(method_->GetStringSelection())));
    layoutModified();
}

// Called on each timer tick but works only when marked dirty, so a burst of handler updates
// between two ticks costs one redraw of the labels.
void LogMapControlView::refreshValues()
{
    if (!dirty_)
        return;
    dirty_ = false;
    LogMapHandler* h = handler_.get();
    if (!h)
        return;
    mapAdjustment_->SetLabel(mapAdjustmentText(h->proposedChange(), h->proposedPercentRaw()));
    targetError_->SetLabel(targetErrorText(h->targetError()));
    capturing_->SetLabel(capturingText(h->siteWeight(), h->weightBeforeChange()));
}

// ---- Model -----------------------------------------------------------------------

void LogMapControlView::setModel(IMetaObjectModel* model)
{
    // Cut before the handler is replaced, so the old one can no longer mark this view dirty.
    handlerConnection_.disconnect();
    // Made once and then given new sources, so the display model keeps its address across model
    // changes.
    if (!proxy_)
        proxy_ = std::make_unique<MetaObjectModelProxy>();
    proxy_->setSource(model, 0);
    bindModel(model);
    logMap_ = nullptr;
    handler_ = nullptr;
    if (model) {
        vellora::MetaObject* object = model->getObject();
        // Null when the object is of another kind.
        logMap_ = object ? object->asLogMap() : nullptr;
        handler_ = model->getLogMapHandler();
        // Records the change and nothing more; the labels are set on the timer's next tick.
        if (LogMapHandler* h = handler_.get())
            handlerConnection_ = h->updated.connect(this, [this] { dirty_ = true; });
    }
    // The labels still belong to the previous model, so they are due for a refresh even if the new
    // handler sends no update.
    dirty_ = true;
    fillControls();
}

IMetaObjectModel* LogMapControlView::displayModel()
{
    // Null until a model is bound, even though the proxy itself may already exist.
    return proxy_ && objectModel() ? proxy_.get() : nullptr;
}

void LogMapControlView::attachLogMap(vellora::LogMap* logMap)
{
    // Models are looked up in a full session. With another kind of session, or with a null log
    // map, the view is left without a model.
    auto* real = dynamic_cast<txcore::Session*>(session());
    setModel(real && logMap ? real->metaObjectModel(logMap) : nullptr);
    if (logMap)
        setTitle(String(t("%0 Log Map Control")).arg(logMap->displayName(nullptr)));
}

void LogMapControlView::setSiteSelection(const ModelSelection& selection)
{
    // Assigns just the ModelSelection part of selection_; the cast keeps anything beyond that part
    // untouched.
    static_cast<ModelSelection&>(selection_) = selection;
}

void LogMapControlView::chooseObject()
{
    auto* real = dynamic_cast<txcore::Session*>(session());
    vellora::MetaObject* picked = pickLogMap(this, real, logMap_);
    IMetaObjectModel* model = real && picked ? real->metaObjectModel(picked) : nullptr;
    // Nothing picked, or no model for the pick, leaves the current model and title in place.
    if (!model)
        return;
    setModel(model);
    setTitle(model->getTitle());
}

void LogMapControlView::resetLogMapCapture()
{
    if (LogMapHandler* h = handler_.get())
        h->resetCapture();
}

void LogMapControlView::setViewObject(txcore::IViewSession* session, vellora::MetaObject* object)
{
    // Must come first, because attaching the log map looks up its model through the session.
    setSession(session);
    attachLogMap(object ? object->asLogMap() : nullptr);
    updateTitle();
}

void LogMapControlView::setViewModel(txcore::IViewSession* session, IMetaObjectModel* model)
{
    setSession(session);
    setModel(model);
    updateTitle();
}

vellora::MetaObject* LogMapControlView::viewObject() const
{
    return logMap_;
}

void LogMapControlView::closeView()
{
    // The handler, log map and proxy source are released before the base class closes, so the view
    // holds no path back to the model by then.
    handlerConnection_.disconnect();
    handler_ = nullptr;
    logMap_ = nullptr;
    if (proxy_)
        proxy_->setSource(nullptr, 0);
    MetaModelView::closeView();
}

// ---- AppView ---------------------------------------------------------------------

gw::Icon LogMapControlView::icon()
{
    return gw::loadIcon("play.png");
}

bool LogMapControlView::Show(bool show)
{
    // Testing the connection keeps a second Show(true) from connecting twice. Without a shared
    // timer the view still opens, but no tick refreshes its labels.
    if (show && !timerConnection_.isConnected()) {
        if (gw::AnimTimer* timer = gw::AnimTimer::shared())
            timerConnection_ = timer->connect([this] { refreshValues(); });
    } else if (!show) {
        // A hidden view does no refresh work; changes stay marked dirty and are drawn once it is
        // shown again and the timer ticks.
        timerConnection_.disconnect();
    }
    return MetaModelView::Show(show);
}

void LogMapControlView::addContextMenuItems(gw::MenuPopup& menu, txcore::MenuStyle style,
                                            wxContextMenuEvent* event)
{
    // Only the items of every workspace view: no calibration editing here.
    txcore::AppViewPanel::addContextMenuItems(menu, style, event);
}

void LogMapControlView::defineProperties(PropertyModel& model)
{
    // The log map first, by name, and only with a session to find it in.
    if (session())
        defineObjectProperty(
            model, t("Enable the script (prevents script overriding direct object connection)."));
    // The property accessors below capture this guard by value and test it before they touch the
    // view, as a property may be used after the view is gone.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    auto toggle = makeProperty(
        BoolPropertyPolicy(),
        describeProperty(String("enable_automapping"), t("Enable Automapping"),
                         t("Turns on/off automapping.")),
        [this, alive] { return alive && automappingPressed(); },
        [this, alive](bool on) {
            if (alive)
                setAutomapping(on);
        });
    model.addProperty(toggle.get());
    struct Row
    {
        const char* key;
        const char* label;
        const char* description;
        // Index into the edit array, through which the property reads and writes its value.
        int edit;
    };
    static constexpr Row rows[] = {
        {"target_accuracy", "Target accuracy",
         "Sets the accuracy that the current position on the map must be before considering "
         "for auto-mapping.",
         0},
        {"weight_before_change", "Weight before change",
         "Sets the weighting value that must be reached on a site before the value will be able "
         "to change.",
         1},
        {"mod_multiplier", "Modifier multiplier",
         "Sets the multiplier used to modify the target map.", 2},
        {"mod_offset", "Modifier offset", "Sets the offset used to modify the target map.", 3},
        {"max_value_change_positive", "Max value change positive",
         "Sets the maximum positive value change allowed.", 4},
        {"max_value_change_negative", "Max value change negative",
         "Sets the maximum negative value change allowed.", 5},
        {"max_percent_change_positive", "Max percent change positive",
         "Sets the maximum positive percent change allowed.", 6},
        {"max_percent_change_negative", "Max percent change negative",
         "Sets the maximum negative percent change allowed.", 7},
    };
    const auto numberProperty = [&](const Row& row) {
        auto p = makeProperty(
            RealPropertyPolicy(),
            describeProperty(String(row.key), t(row.label), t(row.description)),
            [this, alive, i = row.edit] {
                // Reads the edit's text rather than the handler, so it also works without a
                // handler. Text that is not a number reads as 0.
                double value = 0.0;
                return alive && parseNumber(edits_[i]->GetValue(), value) ? value : 0.0;
            },
            [this, alive, i = row.edit](double value) {
                if (!alive)
                    return;
                setEditNumber(i, value);
                // Called by hand because setEditNumber raises no event; without it the new number
                // would show but never reach the handler.
                onControlChanged();
            });
        model.addProperty(p.get());
    };
    // The first two rows are added here and the rest after the method property, which gives the
    // list the same order as the form.
    numberProperty(rows[0]);
    numberProperty(rows[1]);
    ChoicePolicy<LogMapModMethod> methods;
    methods.choices = {{String("Percentage"), LogMapModMethod::Percentage},
                       {String("Additive"), LogMapModMethod::Additive}};
    auto method = makeProperty(
        methods,
        describeProperty(String("mod_method"), t("Modification method"),
                         t("Sets the method used to modify the target map.")),
        [this, alive] {
            return alive && method_->GetSelection() == 1 ? LogMapModMethod::Additive
                                                         : LogMapModMethod::Percentage;
        },
        [this, alive](LogMapModMethod value) {
            if (!alive)
                return;
            // Selecting an entry by code sends no choice event, so the handler is updated by the
            // explicit call that follows.
            method_->SetSelection(value == LogMapModMethod::Additive ? 1 : 0);
            onControlChanged();
        });
    model.addProperty(method.get());
    for (std::size_t i = 2; i < std::size(rows); ++i)
        numberProperty(rows[i]);

    defineViewProperties(model);

    PropertyCategory* appearance = model.findOrAddCategory(String("appearance"), t("Appearance"));
    // Takes a pointer to the member so that one pair of accessors serves all four flags; writing
    // goes through setFlag, which also updates the layout.
    const auto flag = [&](const char* key, const char* label, const char* description,
                          bool LogMapControlView::*member) {
        auto p = makeProperty(
            BoolPropertyPolicy(), describeProperty(String(key), t(label), t(description)),
            [this, alive, member] { return alive && this->*member; },
            [this, alive, member](bool on) {
                if (alive)
                    setFlag(this->*member, on);
            });
        model.addProperty(p.get(), appearance);
    };
    flag("show_advanced_controls", "Show Advanced Controls", "Show advanced settings.",
         &LogMapControlView::showAdvanced_);
    flag("show_target_controls", "Show Target Controls", "Show target settings.",
         &LogMapControlView::showTarget_);
    flag("show_modification_controls", "Show Modification Controls", "Show modification settings.",
         &LogMapControlView::showModification_);
    flag("show_maximum_controls", "Show Maximum Controls", "Show maximum change settings.",
         &LogMapControlView::showMaximum_);
}

void LogMapControlView::serialize(Archive& archive)
{
    const bool loading = archive.loading();
    // Loading needs a session to find the saved model in. One already set is kept; otherwise the
    // archive's context is asked first and the view's host second.
    if (loading && !session())
        setSession(txcore::IViewSession::fromContext(archive));
    if (loading && !session())
        if (txcore::IViewHost* host = viewHost())
            setSession(host->session());
    // Loading writes the flags directly, without setFlag, so the layout is brought up to date
    // further down. The element names are what ties saved data to these flags.
    transferElement(archive, L"show_advanced", showAdvanced_);
    transferElement(archive, L"show_target_controls", showTarget_);
    transferElement(archive, L"show_modification_controls", showModification_);
    transferElement(archive, L"show_maximum_controls", showMaximum_);
    // Stays empty when saving without a model or object, and loading then skips the lookup.
    ModelIdentity identity;
    IMetaObjectModel* model = objectModel();
    if (!loading && model && model->getObject())
        identity = model->getModelID();
    {
        // The inner braces close this element before the base class writes its own data beside it.
        ArchiveElement element(L"model", archive);
        if (element)
            identity.serialize(archive);
    }
    txcore::AppView::serialize(archive);
    if (loading) {
        applySectionVisibility();
        auto* real = dynamic_cast<txcore::Session*>(session());
        // A saved identity that names no object, or one the session cannot find, leaves the model
        // the view already had.
        if (real && !identity.name.empty())
            if (IMetaObjectModel* found = sessionObjectModel(*real, identity))
                model = found;
        // Run even when the model is unchanged, which refills the controls from its handler.
        setModel(model);
        updateTitle();
    }
}

void registerLogMapControlView()
{
    ViewRegistry& registry = ViewRegistry::instance();
    // The check makes repeated calls harmless: the view type is registered under this name once.
    if (!registry.isRegistered(String("LogMapControlView")))
        registry.registerView<LogMapControlView>(String("LogMapControlView"));
}

} // namespace korr
