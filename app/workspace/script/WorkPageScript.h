#pragma once
// The runner of a work page's script: an AsyncScript of its own per text,
// with the page as the global "window" (and "vdf" and "def" from the
// session its script host gives), run from the main loop at once while the
// host has a session; without one the text waits for the next set. Every set makes a new AsyncScript, the same text too. One that is
// replaced while its run is under way (inside a sleep, whose events set the
// new text) is cancelled and deleted once that run has returned, not under
// its own feet.
//
// The page's IScriptable names the page in the error window and gives the
// script editor the text, the title (the page's scriptTitle) and the
// current run's context; the page's "Edit Script..." opens that editor
// through the host.
//
// workPageScripts is the maker of the pages' runners that start-up hands the
// frame (which gives its script host) once the script engine runs. Main
// thread only.
#include "app/scripting/AsyncScript.h"
#include "app/scripting/IScriptable.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/signals/Signal.h"

#include <memory>
#include <vector>

namespace txcore {

class WorkPageScript : public IWorkPageScript
{
public:
    // `host` (may be null) outlives the runner.
    WorkPageScript(WorkPage& page, IScriptHost* host);
    ~WorkPageScript() override;

    void setText(const korr::String& text, const korr::String& name) override;
    void clear() override;
    void announceChange() override;
    IScriptable* scriptable() override;
    bool openEditor() override;

    // The current run's script; null while the text is empty.
    AsyncScript* current() const;
    // Replaced scripts whose run has not returned yet.
    std::size_t retiringCount() const { return retiring_.size(); }

private:
    class Scriptable;
    class Runner;
    void retire();
    void sweep();

    WorkPage& page_;
    IScriptHost* host_;
    std::unique_ptr<Scriptable> scriptable_;
    std::unique_ptr<Runner> runner_;
    std::vector<std::unique_ptr<Runner>> retiring_;
    korr::Signal0 sweepTrigger_;
};

// Makes a WorkPageScript for each page it is given, over `host` (may be
// null).
WorkPageScriptMaker workPageScripts(IScriptHost* host);

} // namespace txcore
