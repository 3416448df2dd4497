#include "app/workspace/script/WorkPageScript.h"

#include "app/scripting/ViewKindScripting.h"
#include "app/scripting/WindowScript.h"
#include "app/scripting/WizardScript.h"
#include "core/runtime/threads/MainThreadQueue.h"

#include <wx/weakref.h>

#include <algorithm>

namespace txcore {

class WorkPageScript::Scriptable : public IScriptable
{
public:
    explicit Scriptable(WorkPageScript& owner) : owner_(owner) {}
    korr::String scriptSourceName() const override { return owner_.page_.scriptTitle(); }
    korr::String script() const override { return owner_.page_.script(); }
    void setScript(const korr::String& text) override { owner_.page_.setScript(text); }
    korr::String scriptTitle() const override { return owner_.page_.scriptTitle(); }
    JScriptContext* scriptContext() const override
    {
        AsyncScript* current = owner_.current();
        return current ? &current->context() : nullptr;
    }

private:
    WorkPageScript& owner_;
};

// One run of the page's script: the page as "window", and whether a run is
// under way.
class WorkPageScript::Runner : public AsyncScript
{
public:
    Runner(WorkPage& page, IScriptable* owner, IScriptHost* host)
        : AsyncScript(owner, host), page_(&page)
    {}
    void addGlobals(JScriptContext& context) override
    {
        if (!page_)
            return;
        installWindowGlobal(context, "window", page_);
        // A user wizard's page is the wizard as well.
        if (dynamic_cast<IWizardScriptPanel*>(page_.get()))
            installWizardGlobal(context, "wizard", page_);
    }
    ErrorCode run(korr::Variant& result) override
    {
        const korr::GuardedPtr<AsyncScript> self(this);
        ++running_;
        const ErrorCode code = AsyncScript::run(result);
        if (self.get())
            --running_;
        return code;
    }
    bool isRunning() const { return running_ > 0; }

private:
    wxWeakRef<WorkPage> page_;
    int running_ = 0;
};

WorkPageScript::WorkPageScript(WorkPage& page, IScriptHost* host)
    : page_(page), host_(host), scriptable_(std::make_unique<Scriptable>(*this))
{
    sweepTrigger_.connect([this] { sweep(); });
}

WorkPageScript::~WorkPageScript()
{
    runner_.reset();
    retiring_.clear();
}

AsyncScript* WorkPageScript::current() const
{
    return runner_.get();
}

IScriptable* WorkPageScript::scriptable()
{
    return scriptable_.get();
}

bool WorkPageScript::openEditor()
{
    return host_ && host_->openScriptEditor(scriptable_.get());
}

void WorkPageScript::announceChange()
{
    scriptable_->changed.emit();
}

void WorkPageScript::setText(const korr::String& text, const korr::String& name)
{
    retire();
    if (text.empty())
        return;
    runner_ = std::make_unique<Runner>(page_, scriptable_.get(), host_);
    runner_->setScript(text);
    runner_->setName(name);
    runner_->finished.connect([](AsyncScript::ErrorCode, const korr::Variant&) {});
    if (runner_->session().exists)
        runner_->start();
}

void WorkPageScript::clear()
{
    retire();
}

void WorkPageScript::retire()
{
    if (!runner_)
        return;
    if (!runner_->isRunning()) {
        runner_.reset();
        return;
    }
    // Inside its run (a sleep serves the events that replaced it): it stops
    // at its next yield and goes once the run has returned.
    runner_->cancel();
    runner_->finished.connect([this](AsyncScript::ErrorCode, const korr::Variant&) {
        korr::postSignalToMainThread(sweepTrigger_);
    });
    retiring_.push_back(std::move(runner_));
}

void WorkPageScript::sweep()
{
    std::erase_if(retiring_, [](const std::unique_ptr<Runner>& r) { return !r->isRunning(); });
}

WorkPageScriptMaker workPageScripts(IScriptHost* host)
{
    return [host](WorkPage& page) -> std::unique_ptr<IWorkPageScript> {
        return std::make_unique<WorkPageScript>(page, host);
    };
}

} // namespace txcore
