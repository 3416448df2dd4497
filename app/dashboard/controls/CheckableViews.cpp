/*
 * Implements check box, radio button and toggle button views on a shared template, with a script
 * that can read, set and react to the checked state. A control's native signals go to
 * noteStateChanged or noteClicked, which call the script first and then emit stateChanged or
 * userClicked. The view answers by unchecking the other members of its exclusion group on the page
 * and then raising its own script events. Scripts may destroy the control or view at these points,
 * so a guarded pointer is tested before going on. Loading restores the checked state before the
 * script.
 */
#include "app/dashboard/controls/CheckableViews.h"

#include "app/calmodel/ISession.h"
#include "app/dashboard/controls/ControlScript.h"
#include "app/dashboard/controls/IconPropertyPolicy.h"
#include "app/dashboard/controls/ScriptPropertyPolicy.h"
#include "app/docking/model/DockArchive.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/views/IViewSession.h"
#include "app/views/IWorkPage.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/controls/SmartColourProperty.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <cmath>

#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;

// Starting text that editScript installs when a control has no script. As it stands, its
// onGetValue returns nothing, which setScriptValue takes as "leave the state alone".
const wchar_t* const CheckableScript::kDefaultScript =
    L"// e.g.\n// var opt = vdf.options.find(\"Test\");\n"
    L"function onSetValue(checked) {\n    // e.g.\n    // opt.setReal(checked ? 1 : 0);\n}\n"
    L"function onGetValue() {\n    // e.g.\n    // return opt.getReal() != 0;\n}\n"
    L"function onClick(checked) {\n}\n";

namespace {

double defaultFontPoints()
{
    // Fractional, so a default font of 8.25 points is not rounded to a whole number here.
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
}

// Runs a view's command from the main loop once the menu has gone, and only
// while the view lives.
template <class V>
std::function<void()> later(V* view, void (V::*command)())
{
    // Guarded through the Panel base and cast back to V on delivery: the view may be destroyed
    // while the message waits, and the command is then dropped.
    korr::GuardedPtr<gw::Panel> self(static_cast<gw::Panel*>(view));
    return [self, command] {
        korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self, command] {
            if (auto* target = dynamic_cast<V*>(self.get()))
                (target->*command)();
        }));
    };
}

} // namespace

// ---- the script side ---------------------------------------------------------------------------

CheckableScript::CheckableScript() = default;

CheckableScript::~CheckableScript()
{
    // Released in the body, while all members still exist. The script object was given pointers to
    // this one, and onScriptUnloaded touches onClick_.
    valueScript_.reset();
}

void CheckableScript::setScriptSession(IViewSession* session)
{
    // Remembered even without a script, because setScript passes it on when a script is created
    // later.
    session_ = session;
    if (!valueScript_)
        return;
    // A null session, or one that is not an ISession, gives a null pointer here, so the script is
    // handed a null vdf instead of keeping the previous one.
    auto* s = dynamic_cast<korr::ISession*>(session);
    valueScript_->setHolder(session ? session->calibration() : nullptr, s ? s->vdf() : nullptr);
}

String CheckableScript::script() const
{
    return valueScript_ ? valueScript_->source() : String();
}

void CheckableScript::setScript(const String& text)
{
    // script() is empty while there is no script object, so setting empty text on a control
    // without a script does nothing and reports no change.
    if (text == script())
        return;
    setControlScript(valueScript_, text, this, this, session_);
    changed();
}

JScriptContext* CheckableScript::scriptContext() const
{
    return valueScript_ ? valueScript_->context() : nullptr;
}

korr::Variant CheckableScript::scriptValue(JScriptContext&)
{
    // Supplies the checked state as the value for the script side; setScriptValue is the way back.
    return korr::Variant(state());
}

void CheckableScript::setScriptValue(JScriptContext&, const korr::Variant& value)
{
    // An onGetValue without a result leaves the state.
    if (value.isNull())
        return;
    // Any other value is reduced to a boolean, so a script may return a number such as 0 or 1.
    applyState(value.toBool());
}

void CheckableScript::onScriptLoaded(JScriptContext&)
{
    // The function is looked up once per load and kept for noteClicked. That method tests the
    // handle for emptiness, so a script need not define onClick.
    if (valueScript_)
        valueScript_->lookupFunction(onClick_, "onClick");
}

void CheckableScript::onScriptUnloaded()
{
    // The handle belongs to the context that is going away; noteClicked must not invoke it
    // afterwards.
    onClick_.reset();
}

void CheckableScript::noteStateChanged(bool on)
{
    // The script's onSetValue is user code and may delete this control. The guard is taken before
    // the call and tested after it, before the signal member is touched.
    korr::GuardedPtr<CheckableScript> self(this);
    if (valueScript_)
        valueScript_->callSetValue();
    if (self)
        stateChanged(on);
}

// Same pattern as noteStateChanged, for clicks by the user: the script's onClick runs first with
// the checked state as its argument, then the view hears of it through userClicked.
void CheckableScript::noteClicked(bool on)
{
    korr::GuardedPtr<CheckableScript> self(this);
    if (valueScript_ && !onClick_.isEmpty())
        valueScript_->invoke(onClick_, {korr::Variant(on)});
    if (self)
        userClicked(on);
}

ScriptCheckBox::ScriptCheckBox(wxWindow* parent, const String& label)
    : ScriptCheckableControl(parent, label)
{
    // The qualifier is needed because CheckableScript brings a changed of its own. The two signals
    // stay apart: this one feeds onSetValue, toggled feeds onClick.
    korr::gui::wx::CheckBox::changed.connect([this](bool on) { noteStateChanged(on); });
    toggled.connect([this](bool on) { noteClicked(on); });
}

// A radio button cannot be unchecked on its own, as its group wants one checked button. It
// therefore gets a private group with a hidden partner; checking the partner unchecks the visible
// button. Exclusion between views is handled by uncheckOtherMembers, not by the native group.
ScriptRadioButton::ScriptRadioButton(wxWindow* parent, const String& label)
    : ScriptCheckableControl(parent, wxString(label), long(wxRB_GROUP))
{
    // Created right after the button, so in its group; never shown.
    partner_ = new wxRadioButton(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "radioPartner");
    partner_->Hide();
    // GTK checks the first button of a group: a new button starts unchecked.
    partner_->SetValue(true);
    valueChanged.connect([this](bool on) {
        // Records the last state reported, which the click handler below compares against.
        shownState_ = on;
        noteStateChanged(on);
    });
    // GTK reports a click on a checked button too: only a click that checks
    // the button counts.
    valueChangedByUser.connect([this](bool on) {
        // Clicking a button that is already checked arrives as true while shownState_ is true, and
        // ends here. On an unchecked button true meets false and goes on.
        if (on == shownState_)
            return;
        // Stored before any script runs, so that a nested notification sees the new state.
        shownState_ = on;
        korr::GuardedPtr<CheckableScript> self(this);
        noteStateChanged(on);
        // The state change is reported before the click, and its script may have destroyed the
        // control.
        if (self)
            noteClicked(on);
    });
}

void ScriptRadioButton::SetValue(bool value)
{
    // Checking, or unchecking a button that is already off, needs no help from the partner.
    if (value || !GetValue()) {
        RadioButton::SetValue(value);
        return;
    }
    // The button loses its check because the partner takes it. As the button's own SetValue is
    // bypassed, the signal is emitted by hand, which updates shownState_ and informs script and
    // view.
    partner_->SetValue(true);
    valueChanged.emit(false);
}

ScriptToggleButton::ScriptToggleButton(wxWindow* parent, const String& label)
    : ScriptCheckableControl(parent, label)
{
    // valueChanged covers the state and toggled the click, the same split as in the check box.
    valueChanged.connect([this](bool on) { noteStateChanged(on); });
    toggled.connect([this](bool on) { noteClicked(on); });
}

// ---- the views' common part --------------------------------------------------------------------

CheckableControlView::CheckableControlView(wxWindow* parent, const wxString& name)
    : AppViewPanel(parent, name)
{}

void CheckableControlView::setExclusionGroup(String group)
{
    exclusionGroup_ = std::move(group);
    // A checked view that joins a group wins: the members already there are unchecked. An
    // unchecked one changes nothing.
    if (isChecked())
        uncheckOtherMembers();
}

// Unchecks the views on the same work page that share this group name. An empty name means no
// group, and a view outside a work page has no others to look for. The unchecking ends there,
// since onStateChanged calls back into this method just for a view that became checked.
void CheckableControlView::uncheckOtherMembers()
{
    if (exclusionGroup_.empty())
        return;
    auto* page = dynamic_cast<IWorkPage*>(workPage());
    if (!page)
        return;
    // Collected first: unchecking runs scripts that may change the page.
    std::vector<korr::GuardedPtr<gw::Panel>> members;
    page->forEachView([&](wxWindow* window) {
        auto* view = dynamic_cast<CheckableControlView*>(window);
        if (view && view != this && view->exclusionGroup_ == exclusionGroup_)
            members.emplace_back(static_cast<gw::Panel*>(view));
    });
    // Unchecking one member may destroy another, or even this view. Hence the guarded entries, and
    // hence the loop uses nothing but the local list.
    for (const auto& member : members)
        if (auto* view = dynamic_cast<CheckableControlView*>(member.get()))
            view->setChecked(false);
}

template <class T>
CheckableControlViewT<T>::CheckableControlViewT(wxWindow* parent, const wxString& name)
    : CheckableControlView(parent, name)
{
    // A first size of 100 by 70 in unscaled units; updateLayoutHints uses the same numbers as its
    // lower bound.
    setBestSize(gw::scaleByDpi(this, 100, 70));
    control_ = new T(this, translate(String("Label")));
    auto* receiver = static_cast<gw::Panel*>(this);
    // Both connections name this view as receiver. stateChanged brings every reported change of
    // state, userClicked the clicks.
    control_->stateChanged.connect(receiver, [this](bool on) { onStateChanged(on); });
    control_->userClicked.connect(receiver, [this](bool on) { onClicked(on); });
    // The title is the control's tool tip too.
    titleChanged().connect(receiver, [this](const String& title) {
        if (control_)
            control_->SetToolTip(wxString(title));
    });
    updateLayoutHints();
}

template <class T>
CheckableControlViewT<T>::~CheckableControlViewT()
{
    // The control goes first, its script with it.
    T* control = control_;
    // Cleared before the delete, so that label(), isChecked() and the title handler, which test
    // the pointer, find null if they are called while the control is being destroyed.
    control_ = nullptr;
    delete control;
}

template <class T>
String CheckableControlViewT<T>::label() const
{
    return control_ ? String(control_->GetLabel()) : String();
}

template <class T>
void CheckableControlViewT<T>::setLabel(const String& label)
{
    control_->SetLabel(wxString(label));
    // The label "Valve" gives the script the title "Valve : Script".
    control_->setTitle(String(translate("%0 : Script")).arg(label));
    // The text has changed the control's best size, so the hints must be taken anew.
    updateLayoutHints();
    layoutModified();
}

template <class T>
bool CheckableControlViewT<T>::isChecked()
{
    return control_ && control_->GetValue();
}

template <class T>
void CheckableControlViewT<T>::setChecked(bool on)
{
    // SetValue can run the control's script and the page's event handlers, any of which may close
    // this view; layoutModified is skipped in that case.
    korr::GuardedPtr<gw::Panel> self(this);
    control_->SetValue(on);
    if (self)
        layoutModified();
}

template <class T>
double CheckableControlViewT<T>::fontSize() const
{
    return control_->GetFont().GetFractionalPointSize();
}

template <class T>
void CheckableControlViewT<T>::setFontSize(double points)
{
    // Rejects NaN, infinities, zero and negative sizes without touching the font. The property's
    // own limits are separate and do not apply to direct calls.
    if (!std::isfinite(points) || points <= 0.0)
        return;
    wxFont font = control_->GetFont();
    // A control without a valid font starts from the system's GUI font, so there is something to
    // resize.
    if (!font.IsOk())
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFractionalPointSize(points);
    control_->SetFont(font);
    // wxWidgets caches the best size; without this the layout would go on using the size measured
    // with the old font.
    control_->InvalidateBestSize();
    updateLayoutHints();
    Layout();
    Refresh();
    layoutModified();
}

template <class T>
void CheckableControlViewT<T>::updateLayoutHints()
{
    control_->InvalidateBestSize();
    // The view's own border (the dark theme's simple border) comes on top
    // of the control's sizes; the view asks for at least its first size.
    const wxSize border = GetWindowBorderSize();
    // With a best size of 60 by 20 and a border of 2 by 2 this is 62 by 22. At 100% scaling the
    // view then asks for 100 by 70. A control 138 wide gives 140 by 70, since width and height are
    // compared separately.
    const wxSize best = control_->GetBestSize() + border;
    // The effective minimum fills unset parts from the best size, so no negative value reaches the
    // style below.
    const wxSize minimum = control_->GetEffectiveMinSize() + border;
    // The view asks for at least its first size (setBestSize writes
    // "best_width" and "best_height" too): a docked window as small as the
    // bare control leaves its label clipped.
    const wxSize least = gw::scaleByDpi(this, 100, 70);
    setBestSize(wxSize(std::max(best.x, least.x), std::max(best.y, least.y)));
    gw::StyleSheet& style = defaultStyleSheet();
    const auto pixels = [](int n) { return std::to_string(n) + "px"; };
    style.set("layout_shrink_y", "0");
    style.set("layout_grow_y", "0");
    style.set("min_height", pixels(minimum.y));
    style.set("min_width", pixels(minimum.x));
}

template <class T>
void CheckableControlViewT<T>::onStateChanged(bool on)
{
    // Unchecking other views and each script event can destroy this view, so the guard is tested
    // after both.
    korr::GuardedPtr<gw::Panel> self(this);
    // The rest of the group is unchecked before this view's events go out, so a "change" handler
    // finds the group settled.
    if (on)
        uncheckOtherMembers();
    if (!self)
        return;
    fireScriptEvent("change", korr::Variant(on));
    // The second event names the direction and carries no value: checking raises "change" with
    // true and then "checked", unchecking raises "change" with false and then "unchecked".
    if (self)
        fireScriptEvent(on ? "checked" : "unchecked", nullptr, 0);
}

template <class T>
void CheckableControlViewT<T>::onClicked(bool on)
{
    korr::GuardedPtr<gw::Panel> self(this);
    // As with a state change, the other members are unchecked before the "click" event reaches its
    // handlers.
    if (on)
        uncheckOtherMembers();
    if (self)
        fireScriptEvent("click", korr::Variant(on));
}

template <class T>
void CheckableControlViewT<T>::editScript()
{
    // The template becomes the control's script before the editor opens, so the user starts from
    // text with the known functions in it.
    if (control_->script().empty())
        control_->setScript(control_->defaultScript());
    ScriptEditorFrame::open(this);
}

template <class T>
void CheckableControlViewT<T>::addOwnLabel(korr::PropertyModel& model,
                                           korr::PropertyCategory* category, const char* help)
{
    // The base class is enough for the cast, since label() and setLabel() are reached through
    // CheckableControlView; the same code serves all three kinds.
    korr::GuardedPtr<gw::Panel> self(this);
    auto p = korr::makeProperty(
        korr::StringPropertyPolicy(),
        korr::describeProperty(String("label"), translate(String("Label")),
                               translate(String(help))),
        [self] {
            auto* view = dynamic_cast<CheckableControlView*>(self.get());
            return view ? view->label() : String();
        },
        [self](const String& text) {
            if (auto* view = dynamic_cast<CheckableControlView*>(self.get()))
                view->setLabel(text);
        });
    model.addProperty(p.get(), category);
}

template <class T>
void CheckableControlViewT<T>::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    using korr::makeProperty;
    // Has to run early: the kind's own category is created here, and ToggleButtonView relies on
    // the pointer it stores. After it come the checkable group, the base view's properties and the
    // appearance.
    defineOwnCategory(model);
    korr::PropertyCategory* checkable =
        model.findOrAddCategory(String("checkable"), translate(String("Checkable Control")));
    AppViewPanel::defineProperties(model);

    korr::GuardedPtr<gw::Panel> self(this);
    const auto reach = [self] { return dynamic_cast<CheckableControlViewT*>(self.get()); };

    auto group = makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty(String("exclusion_group"), translate(String("Exclusion Group")),
                         translate(String("Mutual exclusion group (Radio Group).  Only a single "
                                          "control within the same exclusion group may be "
                                          "checked."))),
        [reach] {
            auto* view = reach();
            return view ? view->exclusionGroup() : String();
        },
        [reach](const String& text) {
            if (auto* view = reach())
                view->setExclusionGroup(text);
        });
    model.addProperty(group.get(), checkable);

    ScriptPropertyPolicy scriptPolicy;
    // The view itself acts as the scriptable object and forwards script, title and context to its
    // control.
    scriptPolicy.owner = [reach]() -> IScriptable* { return reach(); };
    auto script = makeProperty(
        scriptPolicy,
        describeProperty(String("script"), translate(String("Script")),
                         translate(String("Edit the script for custom actions / value "
                                          "calculation."))),
        [reach] {
            auto* view = reach();
            return view ? view->script() : String();
        },
        [reach](const String& text) {
            if (auto* view = reach())
                view->setScript(text);
        });
    model.addProperty(script.get(), checkable);

    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));
    // Offers the same label as the kind's own category does; both properties read and write the
    // one text in the control.
    addOwnLabel(model, appearance, "Sets the button label.");

    korr::RealPropertyPolicy sizePolicy;
    sizePolicy.minimum = 8.0;
    sizePolicy.span = 24.0;
    sizePolicy.decimals = 2;
    // Rounded by the policy, so that the default has the same precision as the values the property
    // handles.
    sizePolicy.setDefault(sizePolicy.round(defaultFontPoints()));
    auto size = makeProperty(
        sizePolicy,
        describeProperty(String("font_size"), translate(String("Font Size")),
                         translate(String("Size of the text."))),
        [reach, sizePolicy] {
            auto* view = reach();
            // The policy is captured by value, which keeps the default available after this method
            // has returned.
            return view ? view->fontSize() : sizePolicy.defaultValue;
        },
        [reach](const double& points) {
            if (auto* view = reach())
                view->setFontSize(points);
        });
    model.addProperty(size.get(), appearance);
}

template <class T>
void CheckableControlViewT<T>::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    control_->setScriptSession(session);
}

template <class T>
void CheckableControlViewT<T>::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
    DockArchiveElement element(L"control", archive);
    if (!element)
        return;
    // The locals start with the current values: saving writes them as they are, while loading
    // overwrites those whose element is present.
    std::uint8_t checked = isChecked() ? 1 : 0;
    String text = control_->script();
    // Notes whether the layout contained the element, so that a missing one leaves the view's
    // state untouched instead of setting it again.
    bool hasChecked = false;
    {
        DockArchiveElement state(L"checked", archive);
        if (state) {
            korr::transferContent(archive, checked);
            hasChecked = true;
        }
    }
    bool hasScript = false;
    {
        DockArchiveElement scriptElement(L"script", archive);
        if (scriptElement) {
            korr::transferContent(archive, text);
            hasScript = true;
        }
    }
    if (!archive.loading())
        return;
    korr::GuardedPtr<gw::Panel> self(this);
    // The state comes before the script. setChecked triggers the script's onSetValue, so in this
    // order the script being loaded is not called for a change that merely restores the layout.
    // Handlers may still close the view, hence the test below.
    if (hasChecked)
        setChecked(checked != 0);
    if (self && hasScript)
        control_->setScript(text);
}

template <class T>
void CheckableControlViewT<T>::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                                   wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    // Editing is posted to the main loop through later(), so the editor opens after the menu has
    // closed.
    menu.appendItemWithIcon(translate(String("Edit Script...")), gw::loadIconOrNone("script.png"),
                            later(this, &CheckableControlViewT::editScript));
}

template <class T>
String CheckableControlViewT<T>::scriptSourceName() const
{
    return control_->scriptSourceName();
}

template <class T>
String CheckableControlViewT<T>::script() const
{
    return control_->script();
}

template <class T>
void CheckableControlViewT<T>::setScript(const String& text)
{
    // An unchanged text must not mark the layout as modified or raise changed().
    if (text == control_->script())
        return;
    control_->setScript(text);
    layoutModified();
    changed();
}

template <class T>
String CheckableControlViewT<T>::defaultScript() const
{
    return control_->defaultScript();
}

template <class T>
String CheckableControlViewT<T>::scriptTitle() const
{
    return control_->scriptTitle();
}

template <class T>
JScriptContext* CheckableControlViewT<T>::scriptContext() const
{
    return control_->scriptContext();
}

// The template's methods are defined in this source file, so other files can link against just the
// kinds instantiated here. A new control type needs its own line, placed after the definitions.
template class CheckableControlViewT<ScriptCheckBox>;
template class CheckableControlViewT<ScriptRadioButton>;
template class CheckableControlViewT<ScriptToggleButton>;

// ---- check box and radio button
// ------------------------------------------------------------------

namespace {

// Lets the control follow the view's size in both directions: proportion 1 takes the height,
// wxEXPAND the width. The control must be a child of the view, and the view owns the sizer.
// ToggleButtonView places its button itself instead.
void fillWithControl(wxWindow* view, wxWindow* control)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(control, 1, wxEXPAND);
    view->SetSizer(sizer);
}

} // namespace

CheckBoxView::CheckBoxView(wxWindow* parent) : CheckableControlViewT(parent, "CheckBoxView")
{
    fillWithControl(this, control());
}

void CheckBoxView::defineOwnCategory(korr::PropertyModel& model)
{
    korr::PropertyCategory* own =
        model.findOrAddCategory(String("checkbox1"), translate(String("CheckBox")));
    // The help text is passed untranslated; addOwnLabel translates it.
    addOwnLabel(model, own, "Sets the check box label.");
}

IViewScriptTemplate* CheckBoxView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::CheckBox);
}

gw::Icon CheckBoxView::icon()
{
    return gw::loadIconOrNone("checkbox.png");
}

String CheckBoxView::defaultTitle()
{
    return translate(String("Check Box"));
}

RadioButtonView::RadioButtonView(wxWindow* parent)
    : CheckableControlViewT(parent, "RadioButtonView")
{
    fillWithControl(this, control());
}

void RadioButtonView::defineOwnCategory(korr::PropertyModel& model)
{
    korr::PropertyCategory* own =
        model.findOrAddCategory(String("button"), translate(String("Radio Button")));
    addOwnLabel(model, own, "Sets the radio button label.");
}

IViewScriptTemplate* RadioButtonView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::RadioButton);
}

gw::Icon RadioButtonView::icon()
{
    return gw::loadIconOrNone("radio-checked.png");
}

String RadioButtonView::defaultTitle()
{
    return translate(String("Radio Button"));
}

// ---- toggle button
// -------------------------------------------------------------------------------

namespace {

// One entry per colour of the toggle button: the name shown to the user, the property key, and the
// system colour used as default.
struct ColourRole
{
    const char* name;
    const char* key;
    const char* systemName;
};

// The position is the index into colours_, and applyColours uses the numbers directly: even
// entries are backgrounds, the following odd ones their texts. Entry 4 is the pressed background
// and 5 its text. Reordering means changing applyColours too.
constexpr ColourRole kColourRoles[ToggleButtonView::kColourCount] = {
    {"Background", "colour_bg", "ButtonFace"},
    {"Foreground", "colour_fg", "ButtonText"},
    {"Hover Background", "hover_bg", "Hotlight"},
    {"Hover Foreground", "hover_fg", "HighlightText"},
    {"Pressed Background", "pressed_bg", "Highlight"},
    {"Pressed Foreground", "pressed_fg", "HighlightText"},
    {"Pressed Hover Background", "pressed_hover_bg", "MenuHighlight"},
    {"Pressed Hover Foreground", "pressed_hover_fg", "HighlightText"},
    {"Disabled Background", "disabled_bg", "ButtonFace"},
    {"Disabled Foreground", "disabled_fg", "GrayText"},
};

// Gives an empty bundle both for an empty icon and for one that has no usable bitmap for this
// window, so the button shows no picture then.
wxBitmapBundle bundleOf(const gw::Icon& icon, const wxWindow* window)
{
    if (icon.isEmpty())
        return wxBitmapBundle();
    const wxBitmap bitmap = icon.bitmapFor(window);
    return bitmap.IsOk() ? wxBitmapBundle(bitmap) : wxBitmapBundle();
}

} // namespace

ToggleButtonView::ToggleButtonView(wxWindow* parent)
    : CheckableControlViewT(parent, "ToggleButtonView")
{
    for (std::size_t i = 0; i < kColourCount; ++i) {
        colours_[i].parse(String(kColourRoles[i].systemName));
        // Makes the system colour the default, so that isDefault() can later tell an untouched
        // colour from one the user chose. applyColours depends on that and therefore runs after
        // the loop.
        colours_[i].makeCurrentDefault();
    }
    applyColours();
    Bind(wxEVT_SIZE, &ToggleButtonView::onSize, this);
    applyStretch();
}

void ToggleButtonView::applyColours()
{
    ScriptToggleButton* button = control();
    button->setBackgroundNormal(colours_[0]);
    button->setForegroundNormal(colours_[1]);
    button->setBackgroundHover(colours_[2]);
    button->setBackgroundPushed(colours_[4]);
    button->setBackgroundHoverPushed(colours_[6]);
    // The platform's look draws its own faces and takes only the text
    // colours: the light texts meant for the highlight faces would vanish on
    // its pale hover and pressed faces, so there those states keep the
    // normal text colour unless the user chose another.
    const bool nativeFaces = gw::ButtonBase::look() == gw::ButtonLook::Native;
    // With native faces, an untouched pressed text (role 5) becomes the normal text colour,
    // colours_[1]; if the user set it to red, red stays. Other looks take the role's own colour.
    const auto text = [&](std::size_t role) {
        return nativeFaces && colours_[role].isDefault() ? colours_[1] : colours_[role];
    };
    button->setForegroundHover(text(3));
    button->setForegroundPushed(text(5));
    button->setForegroundHoverPushed(text(7));
    button->setBackgroundDisabled(colours_[8]);
    button->setForegroundDisabled(colours_[9]);
    button->Refresh();
}

void ToggleButtonView::setButtonIcon(const gw::Icon& icon)
{
    icon_ = icon;
    control()->SetBitmapLabel(bundleOf(icon_, this));
    // A picture changes the best size. The cached value is dropped first, then the hints and,
    // without stretch, the button's size are taken from the new one.
    control()->InvalidateBestSize();
    updateLayoutHints();
    applyStretch();
    layoutModified();
}

void ToggleButtonView::setButtonIconToggled(const gw::Icon& icon)
{
    iconToggled_ = icon;
    control()->SetBitmapPressed(bundleOf(iconToggled_, this));
    // Setting the current normal icon again does the remaining work: measuring, placing and
    // marking the layout as modified.
    setButtonIcon(icon_);
}

void ToggleButtonView::setStretch(bool on)
{
    stretch_ = on;
    applyStretch();
    layoutModified();
}

// Stretched, the button covers the client area; otherwise it sits at (5, 5) with its best size.
// Call it after anything that changes the best size.
void ToggleButtonView::applyStretch()
{
    if (stretch_)
        control()->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
    else
        control()->SetSize(wxRect(wxPoint(5, 5), control()->GetBestSize()));
}

void ToggleButtonView::onSize(wxSizeEvent& event)
{
    // Without stretch the button's place does not depend on the view's size, so there is nothing
    // to do.
    if (stretch_)
        applyStretch();
    event.Skip();
}

void ToggleButtonView::pickIcon()
{
    const std::optional<gw::Icon> chosen =
        chooseViewIcon(this, this, icon_, translate(String("Select Button Icon")));
    // Cancelling or choosing an empty icon keeps the present one; "Clear Icon" in the menu removes
    // it.
    if (chosen && !chosen->isEmpty())
        setButtonIcon(*chosen);
}

void ToggleButtonView::defineOwnCategory(korr::PropertyModel& model)
{
    // Kept in a member because defineProperties adds the icons and the stretch switch to the same
    // category later.
    ownCategory_ = model.findOrAddCategory(String("button"), translate(String("Toggle Button")));
    addOwnLabel(model, ownCategory_, "Sets the toggle button label.");
}

void ToggleButtonView::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    // Must come first: the base method calls defineOwnCategory, which sets the ownCategory_ used
    // below.
    CheckableControlViewT::defineProperties(model);
    korr::GuardedPtr<gw::Panel> self(this);
    const auto reach = [self] { return dynamic_cast<ToggleButtonView*>(self.get()); };
    const auto choose = [self](wxWindow* parent, const gw::Icon& current) {
        return chooseViewIcon(self.get(), parent, current, translate(String("Select Icon")));
    };
    // Builds one icon property; the flag selects the normal or the toggled icon. The inner
    // functions copy reach and the flag, since they outlive this call, while the outer one may use
    // references.
    const auto icon = [&](const char* key, const char* name, bool toggled) {
        IconPropertyPolicy policy;
        policy.choose = choose;
        auto p = korr::makeRC<IconProperty>(
            std::move(policy), describeProperty(String(key), translate(String(name)), String()),
            [reach, toggled] {
                auto* view = reach();
                if (!view)
                    return gw::Icon();
                return toggled ? view->buttonIconToggled() : view->buttonIcon();
            },
            [reach, toggled](const gw::Icon& value) {
                if (auto* view = reach())
                    toggled ? view->setButtonIconToggled(value) : view->setButtonIcon(value);
            });
        model.addProperty(p.get(), ownCategory_);
    };
    icon("icon", "Icon", false);
    icon("icon_toggled", "Icon Toggled", true);

    auto stretch = korr::makeProperty(
        korr::YesNoPolicy(),
        describeProperty(String("stretch"), translate(String("Stretch")),
                         translate(String("Stretch the button to fill the view contents."))),
        [reach] {
            auto* view = reach();
            return view ? view->stretch() : true;
        },
        [reach](const bool& on) {
            if (auto* view = reach())
                view->setStretch(on);
        });
    model.addProperty(stretch.get(), ownCategory_);

    korr::PropertyCategory* colours =
        model.findOrAddCategory(String("colours"), translate(String("Colours")));
    for (std::size_t i = 0; i < kColourCount; ++i) {
        const String name = translate(String(kColourRoles[i].name));
        korr::RCPtr<korr::SmartColourProperty> colour(new korr::SmartColourProperty(
            String(kColourRoles[i].key), name, colours_[i],
            translate(String(kColourRoles[i].name) + String(" colour"))));
        model.addProperty(colour.get(), colours);
    }
    // A picked colour reaches the button.
    model.propertyChangedSignal.connect(static_cast<gw::Panel*>(this), [this](korr::Property*) {
        applyColours();
        layoutModified();
    });
}

void ToggleButtonView::serialize(korr::Archive& archive)
{
    CheckableControlViewT::serialize(archive);
    // Copies of the current icons, so that an element missing from the layout leaves its icon as
    // it was.
    gw::Icon normal = icon_;
    gw::Icon toggled = iconToggled_;
    bool hasNormal = false;
    bool hasToggled = false;
    {
        DockArchiveElement element(L"icon", archive);
        if (element) {
            normal.serialize(archive);
            hasNormal = true;
        }
    }
    {
        DockArchiveElement element(L"icon_toggled", archive);
        if (element) {
            toggled.serialize(archive);
            hasToggled = true;
        }
    }
    if (!archive.loading())
        return;
    if (hasToggled)
        setButtonIconToggled(toggled);
    if (hasNormal)
        setButtonIcon(normal);
    // Done at the end of each load, whether or not the layout held icons, so the button shows the
    // current contents of colours_.
    applyColours();
}

void ToggleButtonView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                           wxContextMenuEvent* event)
{
    CheckableControlViewT::addContextMenuItems(menu, style, event);
    korr::GuardedPtr<gw::Panel> self(this);
    // Clearing opens no window and runs directly, under a guard; picking shows a dialog and is
    // posted to the main loop.
    menu.appendItem(translate(String("Clear Icon")), [self] {
        if (auto* view = dynamic_cast<ToggleButtonView*>(self.get()))
            view->setButtonIcon(gw::Icon());
    });
    menu.appendItem(translate(String("Pick Icon...")), later(this, &ToggleButtonView::pickIcon));
}

IViewScriptTemplate* ToggleButtonView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::ToggleButton);
}

gw::Icon ToggleButtonView::icon()
{
    return gw::loadIconOrNone("toggle-button.png");
}

String ToggleButtonView::defaultTitle()
{
    return translate(String("Toggle Button"));
}

// ---- registration
// ----------------------------------------------------------------------------------

void registerCheckableViews()
{
    korr::ViewRegistry& registry = korr::ViewRegistry::instance();
    // Names already registered are skipped, so calling this more than once does not register a
    // kind twice.
    if (!registry.isRegistered(String("CheckBoxView")))
        registry.registerView<CheckBoxView>(String("CheckBoxView"));
    if (!registry.isRegistered(String("RadioButtonView")))
        registry.registerView<RadioButtonView>(String("RadioButtonView"));
    if (!registry.isRegistered(String("ToggleButtonView")))
        registry.registerView<ToggleButtonView>(String("ToggleButtonView"));
}

} // namespace txcore
