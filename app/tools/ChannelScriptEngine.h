#pragma once
// korr::ChannelScriptEngine: the script engine of channel scripts over the
// application's scripting host. Each parameter entry with a script gets a
// state with a script context of its own (txcore::FunctionScript, looking up
// calculateRaw) and a source that names it "Channel script" in the script
// error list. Made by the owner of the channel lists and handed to them; it
// outlives them. Main thread only.
#include "app/calmodel/ChannelScript.h"

namespace korr {

class ChannelScriptEngine : public IChannelScriptEngine
{
public:
    std::unique_ptr<IChannelScript> create(ParamEntry& entry) override;
};

} // namespace korr
