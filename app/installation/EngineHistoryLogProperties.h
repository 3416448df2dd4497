#pragma once
// The rows of an engine history log's settings in the property grid: the
// category "General" (version, ECU version, road speed scalar), then for a
// version 1 image "Filters" and "RPM Histogram", for version 2 "Control"
// and one category per histogram in the file order 0, 1, 3, 4, 2, keyed by
// the histogram's name in lower case with blanks as "_". Scaled values are
// edited as their texts; the bin counts of version 2 in a spin box held to
// 0 .. 65535 (the image then refuses what does not fit). Labels and help
// texts are translated, keys are not.
//
// The rows point into the log: a rebuild, and the log's end, expire the old
// rows first, so an editor still open on one writes nothing. Main thread
// only.
#include "core/models/properties/Property.h"

namespace korr {
class PropertyModel;
}

namespace txcore {

class EngineHistoryLogImage;

// Expires and drops every row, then adds the rows of the log's version
// (none when nothing is loaded).
void buildEngineHistoryLogProperties(EngineHistoryLogImage& log, korr::PropertyModel& model);
// Expires and drops every row.
void expireEngineHistoryLogProperties(korr::PropertyModel& model);

// A value of its owner that is shown but never written.
template <class Policy, class Getter>
class ReadOnlyProperty
    : public korr::PropertyBase2<korr::IntToType<0>, typename Policy::ValueType, Policy>
{
public:
    using Base = korr::PropertyBase2<korr::IntToType<0>, typename Policy::ValueType, Policy>;
    using T = typename Policy::ValueType;

    ReadOnlyProperty(Policy policy, korr::PropertyDescriptionPtr description, Getter getter)
        : Base(std::move(policy), std::move(description)), getter_(std::move(getter))
    {}

    T typedValue() const override
    {
        if (this->isExpired())
            throw korr::ObjectExpiredException();
        return getter_();
    }
    void setTypedValue(const T&) override {}
    bool isReadOnly() const override { return true; }

private:
    Getter getter_;
};

} // namespace txcore
