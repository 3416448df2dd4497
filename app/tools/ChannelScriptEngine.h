#pragma once
// korr::ChannelScriptEngine: the script engine of channel scripts over the
// application's scripting host. Each parameter entry with a script gets a
// state with a script context of its own (txcore::FunctionScript, looking up
// calculateRaw) and a source that names it "Channel script" in the script
// error list. Made by the owner of the channel lists and handed to them; it
// outlives them. Main thread only.
#include "app/calmodel/ChannelScript.h"

namespace txcore {
class IScriptHost;
}

namespace korr {

class ChannelScriptEngine : public IChannelScriptEngine
{
public:
    // The script contexts it makes have `host` (may be null; it outlives
    // the engine) as their script host.
    explicit ChannelScriptEngine(txcore::IScriptHost* host = nullptr) : host_(host) {}

    std::unique_ptr<IChannelScript> create(ParamEntry& entry) override;

private:
    txcore::IScriptHost* host_;
};

} // namespace korr
