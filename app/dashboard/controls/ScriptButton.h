#pragma once
// ScriptButton: the push button of the button view, carrying its own
// script. Setting a script (with a session) makes a new asynchronous script
// named "ScriptButton script" and starts it from the main loop: it compiles
// and runs its top level in a context that knows "window" (the view's work
// page), "app", "view" and "button" (the view), and "ecu", "vdf" and "def"
// when the session has them. A click calls the script's onClick(); a click
// before the start finished is served once, right after it. Timer events
// that reach the button call onTimer() until the script turns out to have
// none, once per script text.
//
// A script that fails to compile or run keeps the button's icon; its tooltip
// becomes "There was an error compiling the script:\n\n" (the script host
// has reported the details). Only when making the script or giving it its
// text throws does the button show "warning.png" as well; the next text
// clears it. The button is the IScriptable the script editor edits, with
// the onClick template. Main thread only.
#include "app/scripting/AsyncScript.h"
#include "app/scripting/IScriptable.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/Icon.h"
#include "gui/widgets/Button.h"

#include <memory>

class wxTimerEvent;

namespace txcore {

class AppView;
class IViewSession;

class ScriptButton : public korr::gui::wx::Button, public IScriptable
{
public:
    static const wchar_t* const kDefaultScript;
    static const wchar_t* const kErrorPrefix;

    ScriptButton(wxWindow* parent, const korr::String& label, AppView* owner);
    ~ScriptButton() override;

    void setSession(IViewSession* session);
    void setScriptTitle(const korr::String& title) { scriptTitle_ = title; }
    void setIcon(const korr::gui::wx::Icon& icon, const korr::String& name);
    const korr::gui::wx::Icon& icon() const { return icon_; }
    const korr::String& iconName() const { return iconName_; }
    void setToolTipText(const korr::String& text);
    // What the tooltip shows: the error text, else the tooltip text.
    korr::String shownToolTip() const;
    void editScript();

    bool isReady() const { return scriptReady_; }
    bool isStarting() const { return starting_; }
    bool hasError() const { return hasError_; }
    bool clickPending() const { return clickPending_; }
    // Whether timer events still call onTimer.
    bool asksOnTimer() const { return !noOnTimer_; }
    AsyncScript* asyncScript() const { return script_.get(); }
    const korr::String& errorText() const { return errorText_; }

    // Binds the globals and starts the script (after the current event).
    void startScript();
    // A timer event reached the button.
    void onTimer();

    // The script text changed (the view clears its action on a non-empty
    // one).
    korr::Signal0 scriptChanged;

    // IScriptable
    korr::String scriptSourceName() const override { return scriptTitle_; }
    korr::String script() const override { return text_; }
    void setScript(const korr::String& text) override;
    korr::String defaultScript() const override { return korr::String(kDefaultScript); }
    korr::String scriptTitle() const override { return scriptTitle_; }
    JScriptContext* scriptContext() const override;

private:
    class Script;
    // The button as the receiver of its own connections.
    korr::gui::wx::Button* guard() { return this; }
    void onClick();
    void runOnClick();
    void onScriptStarted(AsyncScript::ErrorCode code);
    void applyToolTip();
    void updateBitmap();
    void onTimerEvent(wxTimerEvent& event);

    std::unique_ptr<AsyncScript> script_;
    korr::Signal0 clickTrigger_;
    IViewSession* session_ = nullptr;
    korr::String text_;
    AppView* owner_ = nullptr;
    korr::String scriptTitle_;
    korr::gui::wx::Icon icon_;
    korr::String iconName_;
    bool scriptReady_ = false;
    bool starting_ = false;
    bool noOnTimer_ = false;
    bool hasError_ = false;
    bool clickPending_ = false;
    korr::String toolTipText_;
    korr::String errorText_;
};

} // namespace txcore
