#include "app/logging/LogChannelMapping.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Parameter.h"

#include <map>
#include <set>

namespace txcore {

LogChannelMapping::LogChannelMapping()
{
    // The scaling converts by its own multiplier and offset alone.
    scaling.setScaled(true);
}

LogChannelMapping::LogChannelMapping(const korr::String& source_, const korr::String& output_)
    : LogChannelMapping()
{
    source = source_;
    output = output_;
}

korr::String LogChannelMapping::outputName() const
{
    if (const vellora::EcuObject* object = target.get())
        return object->name();
    return output;
}

void LogChannelMapping::resolve(const vellora::Vdf* definition)
{
    target = findPlaybackParameter(definition, output);
}

bool LogChannelMapping::operator==(const LogChannelMapping& other) const
{
    return source == other.source && output == other.output && multiplier() == other.multiplier() &&
           offset() == other.offset();
}

vellora::EcuObject* findPlaybackParameter(const vellora::Vdf* definition, const korr::String& name)
{
    if (!definition || name.empty())
        return nullptr;
    return definition->findParameter(name, false, true);
}

LogChannelMappingList defaultLogChannelMappings(const std::vector<korr::String>& channelNames,
                                                const vellora::Vdf* definition)
{
    LogChannelMappingList out;
    std::set<korr::String> taken;
    for (const korr::String& name : channelNames) {
        if (!taken.insert(name).second)
            continue;
        LogChannelMapping mapping(name, name);
        mapping.resolve(definition);
        out.push_back(std::move(mapping));
    }
    return out;
}

LogChannelMappingList mergeLogChannelMappings(const LogChannelMappingList& defaults,
                                              const LogChannelMappingList& stored)
{
    std::map<korr::String, const LogChannelMapping*> bySource;
    for (const LogChannelMapping& mapping : stored)
        bySource.emplace(mapping.source, &mapping);
    LogChannelMappingList out = defaults;
    for (LogChannelMapping& mapping : out) {
        const auto found = bySource.find(mapping.source);
        if (found == bySource.end())
            continue;
        const LogChannelMapping& old = *found->second;
        if (vellora::EcuObject* object = old.target.get()) {
            mapping.target = object;
            mapping.output = object->name();
        } else {
            mapping.target = nullptr;
            mapping.output = old.output;
        }
    }
    return out;
}

bool sameLogChannelMappings(const LogChannelMappingList& a, const LogChannelMappingList& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

korr::String duplicateLogChannelMappingReport(const LogChannelMappingList& list, bool* anyTarget)
{
    korr::String report;
    std::set<const vellora::EcuObject*> met;
    bool any = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const vellora::EcuObject* target = list[i].target.get();
        if (!target)
            continue;
        any = true;
        for (std::size_t j = i + 1; j < list.size(); ++j) {
            if (list[j].target.get() != target)
                continue;
            const korr::String name = target->name();
            if (met.insert(target).second)
                report += list[i].source + korr::String(" => ") + name + korr::String("\n");
            report += list[j].source + korr::String(" => ") + name + korr::String("\n");
        }
    }
    if (anyTarget)
        *anyTarget = any;
    return report;
}

} // namespace txcore
