/*
 * Fills a property model with one entry for each field of the log map options. A factory bound to
 * the shared options object creates the entries in display order, and the category set last takes
 * the fields created after it, so moving a call moves its entry in the grid. Each short name is
 * first joined to the common prefix, giving the help id that serves as key and supplies the
 * category title.
 */
#include "app/analysis_views/windows/LogMapBuilderProperties.h"

#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyFactory.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/help/HelpId.h"

#include <string>

namespace lumo {

namespace {

constexpr const char* kPrefix = "lumo/LogMapBuilderOptions/";

std::string key(const char* name)
{
    return std::string(kPrefix) + name;
}

void category(korr::PropertyFactory& factory, const std::string& id)
{
    const korr::HelpIdData& help = korr::defineHelpId(id.c_str());
    factory.setCategory(korr::String(id.c_str()), help.title);
}

} // namespace

void addLogMapBuilderProperties(korr::PropertyModel& model,
                                const std::shared_ptr<LogMapBuilderOptions>& options,
                                const ChannelPropertyPolicy& channels)
{
    korr::PropertyFactory factory(model, options);
    const korr::RealPropertyPolicy real;
    LogMapBuilderOptions& o = *options;
    category(factory, key("channels"));
    factory.createField(o.xChannel, key("xChannel").c_str(), 0, channels);
    factory.createField(o.yChannel, key("yChannel").c_str(), 0, channels);
    factory.createField(o.valueChannel, key("valueChannel").c_str(), 0, channels);
    category(factory, key("options"));
    factory.createField(o.valueLatency, key("valueLatency").c_str(), 0, real);
    factory.createField(o.valueMin, key("valueMin").c_str(), 0, real);
    factory.createField(o.valueMax, key("valueMax").c_str(), 0, real);
    factory.createField(o.windowSize, key("windowSize").c_str(), 0, real);
    // Categories count from 1 while the index counts from 0, so filters[0] goes under
    // "lumo/LogMapBuilderOptions/filter1". The field keys repeat for each filter, so a key alone
    // does not tell which filter it belongs to.
    for (std::size_t n = 0; n < o.filters.size(); ++n) {
        category(factory, key(("filter" + std::to_string(n + 1)).c_str()));
        LogMapFilterOptions& f = o.filters[n];
        factory.createField(f.filterChannel, key("filterChannel").c_str(), 0, channels);
        factory.createField(f.filterMin, key("filterMin").c_str(), 0, real);
        factory.createField(f.filterMax, key("filterMax").c_str(), 0, real);
        factory.createField(f.filterHold, key("filterHold").c_str(), 0, real);
    }
}

} // namespace lumo
