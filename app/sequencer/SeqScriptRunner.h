#pragma once
// The scripts steps run (a step's condition), as the steps see them: a
// source, an asynchronous start whose end `finished` reports on the main
// thread with the script's error code (0: none; the codes of the script
// engine's asynchronous scripts) and the value its `run` function returned,
// and a cancel. The script engine's side makes them (SeqScriptMaker), so that
// the steps need no engine of their own. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Variant.h"
#include "core/models/properties/TextPolicies.h"

#include <functional>
#include <memory>

class wxWindow;

namespace txcore {

class IScriptable;
class SeqItem;
class SeqItemScript;

class SeqScriptRunner : public korr::GuardedObject
{
public:
    ~SeqScriptRunner() override = default;
    virtual void setSource(const korr::String& source) = 0;
    virtual void start() = 0;
    virtual void cancel() = 0;
    // What the script editor edits for the step's script; null by default.
    virtual IScriptable* scriptable() { return nullptr; }
    // The property field of the script: its text with a button that opens
    // the script's editor; null (a plain text field) by default.
    virtual wxWindow* makeEditorField(wxWindow* /*parent*/, int /*style*/) { return nullptr; }

    korr::Signal<int, const korr::Variant&> finished;
};

// A step's script text as a property: the runner's field with its editor
// button when the runner has one, else a plain text field.
struct SeqScriptTextPolicy : korr::StringPropertyPolicy
{
    std::function<SeqScriptRunner*()> runner;

    template <class P>
    wxWindow* createEditor(P& property, wxWindow* parent, int style) const
    {
        if (SeqScriptRunner* r = runner ? runner() : nullptr)
            if (wxWindow* field = r->makeEditorField(parent, style))
                return field;
        return korr::StringPropertyPolicy::createEditor(property, parent, style);
    }
};

class SeqScriptMaker
{
public:
    virtual ~SeqScriptMaker() = default;
    // The condition script of a step, named "Test item condition script".
    virtual std::unique_ptr<SeqScriptRunner> makeConditionScript(SeqItem& item) = 0;
    // The script of a Script step, named "Item script"; none by default.
    virtual std::unique_ptr<SeqScriptRunner> makeItemScript(SeqItemScript& item);
};

} // namespace txcore
