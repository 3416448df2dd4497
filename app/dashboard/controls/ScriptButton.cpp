#include "app/dashboard/controls/ScriptButton.h"

#include "app/calmodel/ISession.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/AsyncScriptMonitor.h"
#include "app/scripting/ViewScript.h"
#include "app/scripting/WindowScript.h"
#include "app/views/AppView.h"
#include "app/views/IViewPage.h"
#include "app/views/IViewSession.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/values/Variant.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/graphics/LoadIcon.h"

#include <exception>

#include <wx/timer.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

const wchar_t* const ScriptButton::kDefaultScript =
    L"function onClick()\n{\n    // Add your button handler code here.\n}\n";
const wchar_t* const ScriptButton::kErrorPrefix = L"There was an error compiling the script:\n\n";

// The button's script: its context also knows the page, the view and the
// button.
class ScriptButton::Script : public AsyncScript
{
public:
    Script(ScriptButton& button, IScriptHost* host) : AsyncScript(&button, host), button_(button)
    {}

    void addGlobals(JScriptContext& context) override
    {
        AppView* view = button_.owner_;
        if (!view)
            return;
        if (IViewPage* page = view->workPage())
            if (wxWindow* window = page->pageWindow())
                installWindowGlobal(context, "window", window);
        installViewGlobal(context, "view", view);
        installViewGlobal(context, "button", view);
    }

private:
    ScriptButton& button_;
};

ScriptButton::ScriptButton(wxWindow* parent, const String& label, AppView* owner)
    : gw::Button(parent, label), owner_(owner)
{
    clicked.connect(guard(), [this] { onClick(); });
    clickTrigger_.connect(guard(), [this] { runOnClick(); });
    Bind(wxEVT_TIMER, &ScriptButton::onTimerEvent, this);
}

ScriptButton::~ScriptButton()
{
    script_.reset();
}

void ScriptButton::setSession(IViewSession* session)
{
    script_.reset();
    session_ = session;
    if (session && session->calibration())
        setScript(text_);
}

void ScriptButton::setIcon(const gw::Icon& icon, const String& name)
{
    icon_ = icon;
    iconName_ = name;
    updateBitmap();
}

void ScriptButton::setToolTipText(const String& text)
{
    toolTipText_ = text;
    applyToolTip();
}

String ScriptButton::shownToolTip() const
{
    return errorText_.empty() ? toolTipText_ : errorText_;
}

void ScriptButton::applyToolTip()
{
    const String shown = shownToolTip();
    if (shown.empty())
        UnsetToolTip();
    else
        SetToolTip(shown);
}

void ScriptButton::updateBitmap()
{
    if (hasError_)
        ButtonBase::setIcon(gw::loadIconOrNone("warning.png"));
    else if (!icon_.isEmpty())
        ButtonBase::setIcon(icon_);
    else
        ButtonBase::setIcon(gw::Icon());
    InvalidateBestSize();
}

void ScriptButton::editScript()
{
    ScriptEditorFrame::open(this);
}

JScriptContext* ScriptButton::scriptContext() const
{
    return script_ ? &script_->context() : nullptr;
}

void ScriptButton::setScript(const String& text)
{
    text_ = text;
    scriptReady_ = false;
    starting_ = false;
    noOnTimer_ = false;
    hasError_ = false;
    clickPending_ = false;
    if (session_) {
        String failure;
        try {
            if (!text.empty()) {
                auto* s = dynamic_cast<korr::ISession*>(session_);
                auto made = std::make_unique<Script>(*this, s ? s->scriptHost() : nullptr);
                made->finished.connect(guard(), [this](AsyncScript::ErrorCode code,
                                                    const korr::Variant&) { onScriptStarted(code); });
                made->setName(String("ScriptButton script"));
                made->setScript(text);
                script_ = std::move(made);
            } else {
                script_.reset();
            }
        } catch (const std::exception& e) {
            script_.reset();
            failure = String(kErrorPrefix) + String::fromUtf8(e.what());
        }
        errorText_ = failure;
        hasError_ = !failure.empty();
        applyToolTip();
        updateBitmap();
    }
    scriptChanged.emit();
    korr::GuardedPtr<gw::Button> self(this);
    korr::MessageDelegateServer::instance().post(korr::makeMessageDelegate([self] {
        auto* button = dynamic_cast<ScriptButton*>(self.get());
        if (button && button->script_ && !button->scriptReady_ && !button->starting_)
            button->startScript();
    }));
    changed();
}

void ScriptButton::startScript()
{
    if (!script_ || scriptReady_)
        return;
    starting_ = true;
    script_->start();
}

void ScriptButton::onScriptStarted(AsyncScript::ErrorCode code)
{
    starting_ = false;
    if (code == AsyncScript::ErrorCode::Ok) {
        scriptReady_ = true;
        if (clickPending_)
            runOnClick();
        return;
    }
    scriptReady_ = false;
    errorText_ = String(kErrorPrefix);
    applyToolTip();
}

void ScriptButton::onClick()
{
    clickPending_ = true;
    if (scriptReady_)
        korr::postSignalToMainThread(clickTrigger_);
    else if (!starting_)
        startScript();
}

void ScriptButton::runOnClick()
{
    clickPending_ = false;
    if (!script_ || !scriptReady_)
        return;
    AsyncScriptMonitorScope scope(script_.get());
    korr::Variant result;
    (void)script_->callFunction("onClick", result);
}

void ScriptButton::onTimer()
{
    if (!script_ || !scriptReady_ || noOnTimer_)
        return;
    korr::Variant result;
    if (script_->callFunction("onTimer", result) == AsyncScript::ErrorCode::NoSuchFunction)
        noOnTimer_ = true;
}

void ScriptButton::onTimerEvent(wxTimerEvent&)
{
    onTimer();
}

} // namespace txcore
