#pragma once
// The log map builder's options as properties for the dialog's property
// grid: the categories channels, options and filter1 ... filter4 (in that
// order at the model's top level), each property named, keyed and
// explained by its entry "lumo/LogMapBuilderOptions/..." in the help table.
// The fields keep the options alive. Main thread only.
#include "app/analysis_views/LogMapBuilderOptions.h"
#include "app/analysis_views/windows/ChannelNameProperty.h"

#include <memory>

namespace korr {
class PropertyModel;
}

namespace lumo {

void addLogMapBuilderProperties(korr::PropertyModel& model,
                                const std::shared_ptr<LogMapBuilderOptions>& options,
                                const ChannelPropertyPolicy& channels);

} // namespace lumo
