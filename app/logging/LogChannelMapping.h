#pragma once
// One logged channel fed into one ECU parameter during log playback: the
// channel's name (source), the parameter's name (output), the parameter once
// resolved in the session's definition (target, held weakly: a replaced
// definition leaves it empty rather than dangling), and the user scalar
// whose multiplier and offset turn a log value into the parameter's physical
// value (value x multiplier + offset).
//
// A new mapping has empty names, no target, multiplier 1 and offset 0 (both
// signed 32-bit integers, as a new user scalar has them). Two mappings are
// equal when source, output, multiplier and offset are; the target is not
// compared. Copies share the target and copy the whole scaling.
//
// LogChannelMappingList helpers: resolving outputs in a definition, the
// defaults for a set of channel names, the merge of stored mappings into
// defaults, and the duplicate-output report.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/values/Var.h"

#include <vector>

namespace vellora {
class Vdf;
}

namespace txcore {

struct LogChannelMapping
{
    LogChannelMapping();
    LogChannelMapping(const korr::String& source, const korr::String& output);

    korr::String source;
    korr::String output;
    korr::GuardedPtr<vellora::EcuObject> target;
    vellora::UserScalar scaling;

    const vellora::Var& multiplier() const { return scaling.m(); }
    const vellora::Var& offset() const { return scaling.c(); }
    void setMultiplier(const vellora::Var& m) { scaling.setM(m); }
    void setOffset(const vellora::Var& c) { scaling.setC(c); }
    // The target's current name when a target is set, else the stored
    // output name (what a channel setup file stores).
    korr::String outputName() const;

    // target = the parameter of the definition under the output name
    // (without regard to case, with the fallback search), when the
    // definition is given and the name is not empty; else none.
    void resolve(const vellora::Vdf* definition);

    bool operator==(const LogChannelMapping& other) const;
    bool operator!=(const LogChannelMapping& other) const { return !(*this == other); }
};

using LogChannelMappingList = std::vector<LogChannelMapping>;

// The parameter of `definition` named `name` (no case, fallback search), or
// null without a definition or a name.
vellora::EcuObject* findPlaybackParameter(const vellora::Vdf* definition, const korr::String& name);

// One mapping per distinct name, in order, each onto the parameter of the
// same name (resolved in the definition when given).
LogChannelMappingList defaultLogChannelMappings(const std::vector<korr::String>& channelNames,
                                                const vellora::Vdf* definition);

// The defaults, each whose source has a stored mapping taking that
// mapping's target (and the target's current name as output) when it has
// one, else its stored output name; multiplier and offset stay the
// defaults'.
LogChannelMappingList mergeLogChannelMappings(const LogChannelMappingList& defaults,
                                              const LogChannelMappingList& stored);

// Equal in count and element by element.
bool sameLogChannelMappings(const LogChannelMappingList& a, const LogChannelMappingList& b);

// The duplicate outputs of a list: for every mapping i with a target and
// every later j with the same target, the line "<source i> => <name>\n" the
// first time that target is met, then the same line for j's source for
// every such pair. `anyTarget` tells whether any mapping has a target.
korr::String duplicateLogChannelMappingReport(const LogChannelMappingList& list, bool* anyTarget);

} // namespace txcore
