#pragma once
// One output that a WB10 setup offers the user: read from a fragment by its
// name, with the user's choice to show (enabled) and to log (selected) it.
//
// A name reads "label (qualifier)": the label is the text before the blank
// that precedes the first "(", trimmed; the qualifier the trimmed text between
// that "(" and the next ")" (empty without a ")"). A name without "(" is its
// own label, unchanged. A name that starts with "(" has an empty label. A label
// of five characters or more that starts with "min " or "max " (any case) is a
// minimum or maximum of the channel that follows the prefix; otherwise the
// channel is the label.
#include "analysis/logger/setup/SetupRecords.h"
#include "core/foundation/base/String.h"

#include <cstdint>

namespace lumo {

struct Wb10Output : TextRecord
{
    enum Statistic : std::uint32_t
    {
        Value = 0,
        Minimum = 1,
        Maximum = 2,
    };

    // The fragment the output comes from.
    enum Source : std::uint32_t
    {
        BaseFragment = 1,
        FirstCommsFragment = 2,
        SecondCommsFragment = 3,
        FurtherFragments = 4, // and up, in the order they were chosen
    };

    // The record of a name, neither enabled nor selected.
    static Wb10Output fromName(const korr::String& name, std::uint32_t source);

    bool hasStatistic() const { return statistic != Value; }
};

} // namespace lumo
