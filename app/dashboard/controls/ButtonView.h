#pragma once
// ButtonView: one push button on a work page (kind "ButtonView", window
// "ButtonView", script class "Button"). A click invokes the view's action
// (an action id or "wizard/" and a user wizard's id, ActionPropertyPolicy)
// and runs the button's own script (ScriptButton) -- the two exclude each
// other: an action clears the script, a non-empty script the action. Then
// the view raises the script event "click".
//
// Label, icon and tooltip are the user's when set, else the action's: for a
// wizard its name; for an action its label without mnemonics, with
// " (shortcut)" in the form "%0 (%1)", the tooltip the label, the shortcut
// and the help text on lines of their own, and its icon. An id nobody knows
// gives an empty label (not the title) and no icon. Without label and action
// the button shows the view's title; a new view shows "Button".
//
// With "stretch" the button fills the view, else it keeps its best size at
// (5, 5). Layouts keep the properties and the element "button1" with
// "script" and "icon"; after loading, a view with an action or without a
// label refreshes its texts from the main loop, so actions and wizards made
// after the layout was read still name it. Main thread only.
#include "app/dashboard/controls/ScriptButton.h"
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "app/workspace/ViewKinds.h"
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <string>

class wxSizeEvent;

namespace korr::gui::wx {
class Action;
}

namespace txcore {

class ButtonView : public AppViewPanel,
                   public IButtonScriptView,
                   public ILabelledView,
                   public ICommandView
{
public:
    explicit ButtonView(wxWindow* parent);
    ~ButtonView() override;

    ScriptButton* button() const { return button_; }

    const korr::String& label() const { return label_; }
    void setLabel(const korr::String& text);
    const std::string& action() const { return action_; }
    void setAction(const std::string& id);
    const korr::gui::wx::Icon& buttonIcon() const { return icon_; }
    void setIcon(const korr::gui::wx::Icon& icon);
    bool stretch() const { return stretch_; }
    void setStretch(bool on);

    void refreshAll();
    void updateLabel();
    void updateIcon();
    void updateTooltip();
    void updateLayoutHints();
    void placeButton();

    // "Clear Icon", "Pick Icon..." (the icon dialog "Select Button Icon").
    void clearIcon() { setIcon(korr::gui::wx::Icon()); }
    void pickIcon();
    void editScript();

    // What the action names: its label, tooltip and icon.
    korr::String actionLabel() const;
    korr::String actionTooltip() const;
    korr::gui::wx::Icon actionIcon() const;

    // AppView
    void defineProperties(korr::PropertyModel& model) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
    korr::gui::wx::Icon icon() override;
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;
    korr::String defaultTitle() override;

    // IButtonScriptView
    korr::String scriptText() override { return label(); }
    void setScriptText(const korr::String& text) override { setLabel(text); }
    // ILabelledView, ICommandView: what the Add Button dialog chose.
    void setViewLabel(const korr::String& text) override { setLabel(text); }
    void setViewCommand(const std::string& command) override { setAction(command); }

private:
    void onClicked();
    void onScriptSet();
    void onSize(wxSizeEvent& event);
    korr::gui::wx::Action* findAction() const;
    korr::String wizardName() const;

    ScriptButton* button_ = nullptr;
    bool stretch_ = true;
    std::string action_;
    korr::gui::wx::Icon icon_;
    korr::String label_;
    // The text last given to setTitle.
    korr::String givenTitle_;
    korr::SignalConnectionTemporary titleConnection_;
};

} // namespace txcore
