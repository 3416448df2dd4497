#include "app/tools/ChannelScriptEngine.h"

#include "app/calmodel/ParamEntry.h"
#include "app/scripting/FunctionScript.h"
#include "app/scripting/IScriptable.h"
#include "app/scripting/JSPlatform.h"
#include "ecu/transactions/Ecu.h"

namespace korr {

namespace {

// The entry as the source of its script's errors and as what the script
// editors edit.
class ChannelScriptSource : public txcore::IScriptable
{
public:
    explicit ChannelScriptSource(ParamEntry& entry) : entry_(&entry) {}

    String scriptSourceName() const override { return scriptTitle(); }
    String scriptTitle() const override { return translate("Channel script"); }
    String script() const override { return entry_->script(); }
    void setScript(const String& text) override
    {
        // An empty text would destroy this very state: the entry's owner
        // drops a script, never the state itself.
        if (!text.empty() && text != entry_->script())
            entry_->setScript(text);
    }
    String defaultScript() const override { return String(); }
    JScriptContext* scriptContext() const override { return context_; }
    void setContext(JScriptContext* context) { context_ = context; }

private:
    ParamEntry* entry_;
    JScriptContext* context_ = nullptr;
};

class ChannelScriptState : public IChannelScript
{
public:
    ChannelScriptState(ParamEntry& entry, txcore::IScriptHost* host) : source_(entry), host_(host) {}

    bool load(const String& text, bool installGlobals, vellora::Ecu* ecu) override
    {
        txcore::FunctionScript* script = started();
        return script && script->load(text, installGlobals, ecu, ecu ? ecu->definition() : nullptr);
    }
    bool hasCalculateRaw() const override { return script_ && script_->hasFunction(0); }
    bool calculateRaw(double& result) override
    {
        vellora::Var answer;
        if (!script_ || !script_->call(0, nullptr, {}, answer))
            return false;
        result = answer.toDouble();
        return true;
    }
    void report(const String& text) override
    {
        if (txcore::FunctionScript* script = started())
            script->report(text);
    }
    bool isReady() const override { return script_ || ::mainJavaScriptIsolate(); }

private:
    // The script and its context, made once the engine runs: an entry can
    // get its text earlier (a list restored at start-up), and a context
    // needs the engine's isolate.
    txcore::FunctionScript* started()
    {
        if (!script_ && ::mainJavaScriptIsolate()) {
            script_ = std::make_unique<txcore::FunctionScript>(
                std::vector<std::string>{"calculateRaw"}, &source_, host_);
            source_.setContext(script_->context());
        }
        return script_.get();
    }

    ChannelScriptSource source_;
    txcore::IScriptHost* host_;
    std::unique_ptr<txcore::FunctionScript> script_;
};

} // namespace

std::unique_ptr<IChannelScript> ChannelScriptEngine::create(ParamEntry& entry)
{
    return std::make_unique<ChannelScriptState>(entry, host_);
}

} // namespace korr
