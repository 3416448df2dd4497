/*
 * Joins a function object to the general script runner and hides that runner behind the IFxScript
 * interface. A state made by the engine holds a source, which passes name and text to and from the
 * object, and a script, which compiles and calls the functions. Calls go from the state to the
 * script with the function's enum value as index; changes of the object's text travel the other
 * way, through the source's changed signal.
 */
#include "app/tools/FxScriptEngine.h"

#include "app/calmodel/FxObject.h"
#include "app/scripting/FunctionScript.h"
#include "app/scripting/IScriptable.h"

namespace korr {

namespace {

// The function object as the source of its script's errors and as what the
// script editors edit.
class FxScriptSource : public txcore::IScriptable
{
public:
    explicit FxScriptSource(FxObject& object) : object_(&object)
    {
        // Passes the object's own change signal on, so whoever listens to the source also hears of
        // edits made directly on the object.
        connection_ = object.scriptChanged.connect(this, [this] { changed(); });
    }
    // Disconnected first, so the handler cannot run on a source that is being torn down.
    ~FxScriptSource() override { connection_.disconnect(); }

    String scriptSourceName() const override { return object_->scriptSourceName(); }
    String script() const override { return object_->script(); }
    void setScript(const String& text) override
    {
        // An unchanged text is not handed to the object again.
        if (text != object_->script())
            object_->setScript(text);
    }
    String defaultScript() const override { return FxObject::defaultScript(); }
    JScriptContext* scriptContext() const override { return context_; }
    void setContext(JScriptContext* context) { context_ = context; }

private:
    FxObject* object_;
    // Null until the state hands over the script's context, which does not exist yet when the
    // source is built.
    JScriptContext* context_ = nullptr;
    SignalConnectionTemporary connection_;
};

// The position of a name in this list is the index the calls below form with int(function), so the
// table must keep the order of FxFunction.
std::vector<std::string> functionNames()
{
    return std::vector<std::string>(std::begin(kFxFunctionNames), std::end(kFxFunctionNames));
}

class FxScriptState : public IFxScript
{
public:
    FxScriptState(FxObject& object, txcore::IScriptHost* host)
        : source_(object), script_(functionNames(), &source_, host)
    {
        // Done in the body because the script takes the source's address in its constructor, and
        // its context can be asked for only afterwards.
        source_.setContext(script_.context());
    }

    bool load(const String& text, bool installGlobals, vellora::Ecu* holder,
              vellora::Vdf* definition) override
    {
        return script_.load(text, installGlobals, holder, definition);
    }
    void unload() override { script_.unload(); }
    bool hasFunction(FxFunction function) const override
    {
        return script_.hasFunction(int(function));
    }
    bool hasGlobal(const char* name) const override { return script_.hasGlobal(name); }
    FxAxesAnswer axes() override
    {
        const txcore::FunctionScript::ObjectList list =
            script_.callForObjects(int(FxFunction::GetAxes));
        FxAxesAnswer answer;
        using Kind = txcore::FunctionScript::ObjectList::Kind;
        // Mapped case by case, so the two enums need not share their numbering.
        switch (list.kind) {
        case Kind::NoFunction:
            answer.kind = FxAxesAnswer::Kind::NoFunction;
            break;
        case Kind::NoResult:
            answer.kind = FxAxesAnswer::Kind::NoResult;
            break;
        case Kind::NotArray:
            answer.kind = FxAxesAnswer::Kind::NotArray;
            break;
        case Kind::Array:
            answer.kind = FxAxesAnswer::Kind::Array;
            break;
        }
        answer.axes = list.objects;
        answer.badElement = list.badElement;
        answer.badIsObject = list.badIsObject;
        return answer;
    }
    bool call(FxFunction function, const vellora::Var* value, const std::vector<int>& sites,
              vellora::Var& result) override
    {
        return script_.call(int(function), value, sites, result);
    }
    void report(const String& text) override { script_.report(text); }

private:
    // Declared before script_, which holds its address: members are built in this order and
    // destroyed in reverse, so the source outlives the script.
    FxScriptSource source_;
    txcore::FunctionScript script_;
};

} // namespace

std::unique_ptr<IFxScript> FxScriptEngine::create(FxObject& object)
{
    // The state keeps a pointer to the object, so the object must outlive the returned script.
    return std::make_unique<FxScriptState>(object, host_);
}

} // namespace korr
