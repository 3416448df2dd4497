#pragma once
// The Script step: runs its script's `run()` function and fails only when the
// returned value converts to false ("run() returned false"); returning
// nothing passes. A script error fails it with its code's text. The script
// object comes from the model's script maker when the step is made; without
// a maker the step has none and fails when run. Main thread only.
#include "app/sequencer/SeqItem.h"

#include <memory>

namespace korr {
class Variant;
}

namespace txcore {

class IScriptable;

class SeqItemScript : public SeqItem
{
public:
    static const wchar_t* const kDefaultScript;

    explicit SeqItemScript(SequencerModel* model);
    ~SeqItemScript() override;

    const korr::String& scriptText() const { return text_; }
    // Hands the text to the script object and announces the change; an
    // equal text changes nothing.
    void setScriptText(const korr::String& text);
    // The title of the script's editor: the step's name and " - Script".
    korr::String scriptTitle() const;
    SeqScriptRunner* scriptRunner() const { return script_.get(); }
    // What the script editor edits; null without a script object.
    IScriptable* scriptable() const;

    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;

protected:
    void run() override;
    void cancel() override;

private:
    void onScriptFinished(int code, const korr::Variant& result);

    korr::String text_;
    std::unique_ptr<SeqScriptRunner> script_;
};

} // namespace txcore
