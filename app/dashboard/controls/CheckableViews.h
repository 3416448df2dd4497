#pragma once
// The dashboard's two-state controls: the check box (kind "CheckBoxView",
// script class "CheckBox"), the radio button ("RadioButtonView",
// "RadioButton") and the toggle button ("ToggleButtonView", "ToggleButton").
// They do nothing by themselves: a value script on the control (onSetValue
// with the new state, onGetValue, onClick with the state) and the scripts
// listening to the view's events give them their meaning.
//
// Each view hosts one scripted control (ScriptCheckBox, ScriptRadioButton,
// ScriptToggleButton), created with the label "Label". A change of the state
// (by a click, a script or setChecked) runs, in this order: the control's
// onSetValue, the unchecking of the other members of the view's exclusion
// group, the events "change" (the state) and "checked" or "unchecked"; a
// click then runs onClick, the group once more and "click" (the state).
// Setting the state the control already has does nothing at all. A radio
// button is never unchecked by a click; a script, loading or another member
// of its group unchecks it.
//
// Exclusion group: a view that becomes checked with a non-empty group
// unchecks every other two-state view of its work page (check boxes, radio
// buttons and toggle buttons alike) whose group is the same text, letter
// case counting. Views of other pages are not touched. Joining a group while
// checked unchecks the group's checked members at once.
//
// Properties: the view's own category ("CheckBox" / "Radio Button" /
// "Toggle Button") with "Label"; "Checkable Control" with "Exclusion
// Group" and "Script"; "Appearance" with the common ones, "Label" and "Font
// Size" (8 to 32 points). "Label" is there twice: both entries edit the same
// label and both are kept in layouts, each under its own category's
// element; on loading they are read in the order of the tree, the view's own
// category first, so a layout whose two entries differ ends with the one
// under "appearance". The toggle button adds "Icon", "Icon Toggled",
// "Stretch" and the category "Colours" with its ten state colours.
//
// Layouts keep the properties, then the element "control" with "checked"
// (the state, applied first) and "script" (the control's script, applied
// second); the toggle button then "icon_toggled" and "icon". Main thread
// only.
#include "app/scripting/ValueScript.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "app/workspace/ViewKinds.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/SmartColour.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/ToggleButton.h"

#include <array>
#include <memory>

class wxRadioButton;
class wxSizeEvent;

namespace korr {
class PropertyCategory;
class PropertyModel;
} // namespace korr

namespace txcore {

class CheckableControlView;

// The script side every scripted two-state control shares: its value script
// (the value crossing as a boolean), onClick, and the two signals the view
// follows, emitted after the script ran.
class CheckableScript : public IValueScript
{
public:
    // The text a new value script starts with.
    static const wchar_t* const kDefaultScript;

    CheckableScript();
    ~CheckableScript() override;

    // The state changed (to the argument); then the click of a user.
    korr::Signal<bool> stateChanged;
    korr::Signal<bool> userClicked;

    void setScriptSession(IViewSession* session);
    ValueScript* valueScript() const { return valueScript_.get(); }
    // The editor's title: "<label> : Script" once the label was set.
    void setTitle(const korr::String& title) { title_ = title; }

    // IScriptable
    korr::String scriptSourceName() const override { return title_; }
    korr::String script() const override;
    void setScript(const korr::String& text) override;
    korr::String defaultScript() const override { return korr::String(kDefaultScript); }
    korr::String scriptTitle() const override { return title_; }
    JScriptContext* scriptContext() const override;

    // IValueScript
    korr::Variant scriptValue(JScriptContext& context) override;
    void setScriptValue(JScriptContext& context, const korr::Variant& value) override;
    void onScriptLoaded(JScriptContext& context) override;
    void onScriptUnloaded() override;

protected:
    virtual bool state() const = 0;
    virtual void applyState(bool on) = 0;
    // What the concrete control's signals call.
    void noteStateChanged(bool on);
    void noteClicked(bool on);

private:
    IViewSession* session_ = nullptr;
    korr::String title_;
    std::unique_ptr<ValueScript> valueScript_;
    ValueScript::FunctionHandle onClick_;
};

// A toolkit control `C` with the script side.
template <class C>
class ScriptCheckableControl : public C, public CheckableScript
{
public:
    template <class... A>
    explicit ScriptCheckableControl(A&&... arguments) : C(std::forward<A>(arguments)...)
    {}

protected:
    bool state() const override { return C::GetValue(); }
    void applyState(bool on) override { C::SetValue(on); }
};

class ScriptCheckBox : public ScriptCheckableControl<korr::gui::wx::CheckBox>
{
public:
    ScriptCheckBox(wxWindow* parent, const korr::String& label);
};

// GTK unchecks a radio button only by checking another of its group: each
// button keeps a hidden partner for that.
class ScriptRadioButton : public ScriptCheckableControl<korr::gui::wx::RadioButton>
{
public:
    ScriptRadioButton(wxWindow* parent, const korr::String& label);
    void SetValue(bool value) override;

private:
    wxRadioButton* partner_ = nullptr;
    // The state last reported.
    bool shownState_ = false;
};

class ScriptToggleButton : public ScriptCheckableControl<korr::gui::wx::ToggleButton>
{
public:
    ScriptToggleButton(wxWindow* parent, const korr::String& label);
};

// What the exclusion group walk and scripts see of every two-state view.
class CheckableControlView : public AppViewPanel, public ILabelledView
{
public:
    CheckableControlView(wxWindow* parent, const wxString& name);

    virtual korr::String label() const = 0;
    virtual void setLabel(const korr::String& label) = 0;
    virtual bool isChecked() = 0;
    virtual void setChecked(bool on) = 0;
    const korr::String& exclusionGroup() const { return exclusionGroup_; }
    // Stores the group; a checked view unchecks the group's other members.
    void setExclusionGroup(korr::String group);

    // Unchecks the other members of the group on this view's page (nothing
    // without a group or a page).
    void uncheckOtherMembers();

    // ILabelledView: the label typed when the view was added.
    void setViewLabel(const korr::String& text) override { setLabel(text); }

    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}

private:
    korr::String exclusionGroup_;
};

// The behaviour the three views share, over their control `T`.
template <class T>
class CheckableControlViewT : public CheckableControlView, public IScriptable
{
public:
    CheckableControlViewT(wxWindow* parent, const wxString& name);
    ~CheckableControlViewT() override;

    T* control() const { return control_; }
    // The control's script side (its value script's owner).
    CheckableScript* controlScript() const { return control_; }

    korr::String label() const override;
    void setLabel(const korr::String& label) override;
    bool isChecked() override;
    void setChecked(bool on) override;
    double fontSize() const;
    void setFontSize(double points);

    // "Edit Script...": the control's script (the default one while it has
    // none) in its editor.
    void editScript();

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

    // IScriptable: the control's.
    korr::String scriptSourceName() const override;
    korr::String script() const override;
    void setScript(const korr::String& text) override;
    korr::String defaultScript() const override;
    korr::String scriptTitle() const override;
    JScriptContext* scriptContext() const override;

protected:
    // The view's own category (key, name) and the help of its "Label".
    virtual void defineOwnCategory(korr::PropertyModel& model) = 0;
    void addOwnLabel(korr::PropertyModel& model, korr::PropertyCategory* category,
                     const char* help);
    void updateLayoutHints();

private:
    void onStateChanged(bool on);
    void onClicked(bool on);

    T* control_ = nullptr;
};

extern template class CheckableControlViewT<ScriptCheckBox>;
extern template class CheckableControlViewT<ScriptRadioButton>;
extern template class CheckableControlViewT<ScriptToggleButton>;

class CheckBoxView : public CheckableControlViewT<ScriptCheckBox>, public ICheckBoxScriptView
{
public:
    explicit CheckBoxView(wxWindow* parent);

    bool isChecked() override { return CheckableControlViewT::isChecked(); }
    void setChecked(bool on) override { CheckableControlViewT::setChecked(on); }
    korr::String scriptText() override { return label(); }
    void setScriptText(const korr::String& text) override { setLabel(text); }
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    korr::gui::wx::Icon icon() override;
    korr::String defaultTitle() override;

protected:
    void defineOwnCategory(korr::PropertyModel& model) override;
};

class RadioButtonView : public CheckableControlViewT<ScriptRadioButton>,
                        public IRadioButtonScriptView
{
public:
    explicit RadioButtonView(wxWindow* parent);

    bool isChecked() override { return CheckableControlViewT::isChecked(); }
    void setChecked(bool on) override { CheckableControlViewT::setChecked(on); }
    korr::String scriptText() override { return label(); }
    void setScriptText(const korr::String& text) override { setLabel(text); }
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    korr::gui::wx::Icon icon() override;
    korr::String defaultTitle() override;

protected:
    void defineOwnCategory(korr::PropertyModel& model) override;
};

class ToggleButtonView : public CheckableControlViewT<ScriptToggleButton>,
                         public IToggleButtonScriptView
{
public:
    // The ten colour roles, in the order of the properties.
    static constexpr std::size_t kColourCount = 10;

    explicit ToggleButtonView(wxWindow* parent);

    bool isChecked() override { return CheckableControlViewT::isChecked(); }
    void setChecked(bool on) override { CheckableControlViewT::setChecked(on); }
    korr::String scriptText() override { return label(); }
    void setScriptText(const korr::String& text) override { setLabel(text); }

    const korr::gui::wx::Icon& buttonIcon() const { return icon_; }
    const korr::gui::wx::Icon& buttonIconToggled() const { return iconToggled_; }
    void setButtonIcon(const korr::gui::wx::Icon& icon);
    void setButtonIconToggled(const korr::gui::wx::Icon& icon);
    bool stretch() const { return stretch_; }
    void setStretch(bool on);
    // Places the button: the whole client area while stretched, else its
    // best size at (5, 5).
    void applyStretch();
    korr::gui::wx::SmartColour& colour(std::size_t role) { return colours_[role]; }
    // Gives the button the ten colours.
    void applyColours();

    // "Pick Icon...": the icon picker; a chosen icon becomes the normal one.
    void pickIcon();

    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    korr::gui::wx::Icon icon() override;
    korr::String defaultTitle() override;
    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

protected:
    void defineOwnCategory(korr::PropertyModel& model) override;

private:
    void onSize(wxSizeEvent& event);

    korr::gui::wx::Icon icon_;
    korr::gui::wx::Icon iconToggled_;
    bool stretch_ = true;
    std::array<korr::gui::wx::SmartColour, kColourCount> colours_;
    korr::PropertyCategory* ownCategory_ = nullptr;
};

// Registers the three kinds with the view registry (once).
void registerCheckableViews();

} // namespace txcore
