/*
 * Runs a step's script or condition from the main loop and reports its end by a signal.
 * SeqScriptFactory builds a runner, which holds the SeqScript and the owner object through which
 * the step's text is read and changed. The runner's start leads to requestRun, which posts runNow;
 * runNow calls the script and emits runFinished, and the runner passes that on as finished. Two
 * flags, runPending_ and cancelPending_, carry a cancel over the wait between request and run.
 */
#include "app/sequencer/script/SeqScript.h"

#include "app/scripting/AsyncScriptMonitor.h"
#include "app/scripting/IScriptable.h"
#include "app/scripting/SequencerScript.h"
#include "app/scripting/ViewScript.h"
#include "app/scripting/WindowScript.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqItemScript.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/views/AppView.h"
#include "app/views/IViewPage.h"
#include "core/runtime/threads/MainThreadQueue.h"

namespace txcore {

using korr::String;

SeqScript::SeqScript(IScriptable* owner, SeqItem* item, SequencerEnv* env, IScriptHost* host,
                     AppView* view)
    : AsyncScript(owner, host), item_(item), env_(env), view_(view)
{
    runRequest_.connect(this, &SeqScript::runNow);
}

SeqScript::~SeqScript() = default;

void SeqScript::addGlobals(JScriptContext& context)
{
    // A view without a work page, or a page without a window, gives the script "view" but no
    // "window".
    if (view_) {
        installViewGlobal(context, "view", view_);
        if (IViewPage* page = view_->workPage())
            if (wxWindow* window = page->pageWindow())
                installWindowGlobal(context, "window", window);
    }
    installSequencerGlobals(context, env_, item_);
}

// The flags are set before the signal is posted, so runNow finds them in place. A new request
// drops a cancel kept for an earlier one.
void SeqScript::requestRun()
{
    runPending_ = true;
    cancelPending_ = false;
    korr::postSignalToMainThread(runRequest_);
}

void SeqScript::cancelRun()
{
    // A call resets the script's cancel flag as it begins, so a cancel that
    // comes before the queued run is kept here.
    if (runPending_)
        cancelPending_ = true;
    cancel();
}

void SeqScript::runNow()
{
    // Cleared before the call, so a cancelRun during the run goes to cancel() alone and leaves
    // nothing behind that would stop the next run.
    runPending_ = false;
    if (cancelPending_) {
        cancelPending_ = false;
        runFinished(ErrorCode::Cancelled, korr::Variant());
        return;
    }
    const korr::GuardedPtr<AsyncScript> self(this);
    korr::Variant result;
    ErrorCode code;
    {
        // The block closes the monitor scope before runFinished is emitted, so listeners run
        // outside it.
        AsyncScriptMonitorScope scope(this);
        code = callFunction("run", result);
        // A requested cancel overrides the result: a script that still returns normally ends as
        // Cancelled.
        if (cancelRequested())
            code = ErrorCode::Cancelled;
    }
    if (self.get())
        runFinished(code, result);
}

namespace {

// The runner the steps hold: one SeqScript, its end relayed with the code as
// a number.
class Runner : public SeqScriptRunner
{
public:
    // Has to be called before any other method, since they use script_ without a test. The derived
    // constructors do it.
    void adopt(std::unique_ptr<SeqScript> script)
    {
        script_ = std::move(script);
        script_->runFinished.connect(this, [this](AsyncScript::ErrorCode code,
                                                  const korr::Variant& result) {
            finished(static_cast<int>(code), result);
        });
    }
    void setSource(const String& source) override { script_->setScript(source); }
    void start() override { script_->requestRun(); }
    void cancel() override { script_->cancelRun(); }
    wxWindow* makeEditorField(wxWindow* parent, int style) override
    {
        IScriptable* owner = scriptable();
        // Without an owner there is no text to edit, so the caller gets null instead of a field.
        return owner ? new ScriptEditorButtonEdit(parent, wxID_ANY, owner, style) : nullptr;
    }
    SeqScript& script() { return *script_; }

private:
    std::unique_ptr<SeqScript> script_;
};

// The script's owner as errors and the editor see it: the step's condition
// text.
class ConditionOwner : public IScriptable
{
public:
    explicit ConditionOwner(SeqItem& item) : item_(&item) {}
    String scriptSourceName() const override { return item_->conditionTitle(); }
    String script() const override { return item_->conditionScript(); }
    void setScript(const String& text) override
    {
        // Writing back the same text raises no change. Otherwise the step is updated first, so a
        // listener of changed() reads the new text.
        if (text == item_->conditionScript())
            return;
        item_->setConditionScript(text);
        changed();
    }
    String scriptTitle() const override { return item_->conditionTitle(); }

private:
    SeqItem* item_;
};

class ConditionRunner : public Runner
{
public:
    ConditionRunner(SeqItem& item, IScriptHost* host, AppView* view) : owner_(item)
    {
        // Done in the body, when owner_ has been built, because the script is given its address.
        adopt(std::make_unique<SeqScript>(&owner_, &item, item.env(), host, view));
        script().setName(String("Test item condition script"));
    }
    IScriptable* scriptable() override { return &owner_; }

private:
    ConditionOwner owner_;
};

// A Script step's text as the script editor edits it.
class ItemOwner : public IScriptable
{
public:
    explicit ItemOwner(SeqItemScript& item) : item_(&item) {}
    String scriptSourceName() const override { return item_->scriptTitle(); }
    String script() const override { return item_->scriptText(); }
    void setScript(const String& text) override
    {
        if (text == item_->scriptText())
            return;
        item_->setScriptText(text);
        changed();
    }
    String defaultScript() const override { return String(); }
    String scriptTitle() const override { return item_->scriptTitle(); }
    JScriptContext* scriptContext() const override { return context_; }
    void setContext(JScriptContext* context) { context_ = context; }

private:
    SeqItemScript* item_;
    // Not owned, and null until ItemRunner has made its script.
    JScriptContext* context_ = nullptr;
};

class ItemRunner : public Runner
{
public:
    ItemRunner(SeqItemScript& item, IScriptHost* host, AppView* view) : owner_(item)
    {
        adopt(std::make_unique<SeqScript>(&owner_, &item, item.env(), host, view));
        script().setName(String("Item script"));
        // Possible only after adopt: the context belongs to the script created there.
        owner_.setContext(&script().context());
    }
    IScriptable* scriptable() override { return &owner_; }

private:
    ItemOwner owner_;
};

} // namespace

SeqScriptFactory::SeqScriptFactory(AppView* view, HostSource host)
    : view_(view), host_(std::move(host))
{}

std::unique_ptr<SeqScriptRunner> SeqScriptFactory::makeConditionScript(SeqItem& item)
{
    // The host is asked for anew with each runner, so a different host reaches later scripts but
    // not existing ones. The test is needed because calling an empty std::function throws; the
    // script then gets a null host.
    return std::make_unique<ConditionRunner>(item, host_ ? host_() : nullptr, view_);
}

std::unique_ptr<SeqScriptRunner> SeqScriptFactory::makeItemScript(SeqItemScript& item)
{
    return std::make_unique<ItemRunner>(item, host_ ? host_() : nullptr, view_);
}

} // namespace txcore
