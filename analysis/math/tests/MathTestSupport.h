#pragma once
// Channels and program helpers for the tests of the math values and VM: a
// channel whose samples are typed numbers held in memory (fixed rate or with
// sample times), and a layer record over a memory data source.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogRate.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVMException.h"
#include "core/foundation/values/TypedNumber.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mathtest {

// The message of the math failure the call throws, or "no failure".
inline std::string failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const lumo::MathVMException& e) {
        return e.message().toStdString();
    }
    return "no failure";
}

// Math information with the default units and the built-in functions as
// its library's (the process-wide hooks stay as they are).
inline lumo::MathInfoPtr context()
{
    static const std::shared_ptr<korr::units::UnitSystem> units =
        korr::units::UnitSystem::createDefault();
    static const lumo::MathInfoPtr info = [] {
        lumo::MathLibrary library;
        library.functions() = lumo::builtinFunctions();
        return lumo::MathInfoPtr(new lumo::MathInfo(
            std::shared_ptr<const korr::units::UnitsModel>(units, &units->quantities), {},
            &library));
    }();
    return info;
}

using lumo::TimeValue;

class TypedChannel : public lumo::LogChannel
{
public:
    TypedChannel(lumo::LogChannelInfoPtr description, std::vector<korr::TypedNumber> values,
                 std::vector<TimeValue> times)
        : LogChannel(std::move(description)), values_(std::move(values)), times_(std::move(times))
    {}

    std::int64_t readSamples(lumo::SampleBlock& block, std::int64_t& nextIndex) override
    {
        const auto size = static_cast<std::int64_t>(values_.size());
        const std::int64_t first = block.firstIndex;
        nextIndex = first;
        if (first < 0 || first >= size)
            return 0;
        const auto count =
            std::min<std::int64_t>(static_cast<std::int64_t>(block.count()), size - first);
        for (std::int64_t i = 0; i < count; ++i) {
            block.decoded[i] = values_[first + i].pack();
            if (static_cast<std::size_t>(i) < block.times.size())
                block.times[i] = timeAt(first + i);
        }
        nextIndex = first + count;
        return count;
    }
    bool indexAtTime(TimeValue time, std::int64_t& index) override
    {
        if (times_.empty()) {
            index = time / period_;
            return true;
        }
        const auto after = std::upper_bound(times_.begin(), times_.end(), time);
        index = after == times_.begin() ? 0 : (after - times_.begin()) - 1;
        return true;
    }
    void timeAtIndex(TimeValue& time, std::int64_t index) override { time = timeAt(index); }
    bool hasSamples() override { return !values_.empty(); }
    // A decoder that leaves at most decodeLimit_ entries in a block.
    void decodeBlock(lumo::SampleBlock& block) override
    {
        if (block.decoded.size() > decodeLimit_)
            block.decoded.resize(decodeLimit_);
    }
    void endTime(TimeValue& time) override
    {
        time = values_.empty() ? 0 : timeAt(static_cast<std::int64_t>(values_.size()) - 1);
    }

    TimeValue period_ = 0;
    std::size_t decodeLimit_ = SIZE_MAX;

private:
    ~TypedChannel() override = default;
    TimeValue timeAt(std::int64_t index) const
    {
        if (times_.empty())
            return index * period_;
        return index >= 0 && static_cast<std::size_t>(index) < times_.size() ? times_[index] : 0;
    }

    std::vector<korr::TypedNumber> values_;
    std::vector<TimeValue> times_;
};

// A fixed-rate channel of `periodNs` over the values, stored with the raw
// type code.
inline lumo::LogChannelPtr fixedChannel(const char* name, std::vector<korr::TypedNumber> values,
                                        TimeValue periodNs, std::int32_t rawType)
{
    lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
    d->name = name;
    d->rawField.setRawType(rawType);
    d->setRate(lumo::LogRate(lumo::LogRate::Fixed, korr::RationalS64{periodNs, 1'000'000'000}));
    d->setSampleCount(values.size());
    d->interpolation = lumo::LCInterpolation::Linear;
    auto* channel = new TypedChannel(d, std::move(values), {});
    channel->period_ = periodNs;
    return lumo::LogChannelPtr(channel);
}

inline std::vector<korr::TypedNumber> doubles(std::initializer_list<double> values)
{
    std::vector<korr::TypedNumber> out;
    for (double v : values)
        out.push_back(korr::TypedNumber::fromDouble(v));
    return out;
}

// A variable-rate channel with sample times, doubles, linear.
inline lumo::LogChannelPtr timedChannel(const char* name, std::vector<TimeValue> times,
                                        std::vector<double> values)
{
    lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
    d->name = name;
    d->rawField.setRawType(72);
    d->setRate(lumo::LogRate(lumo::LogRate::Variable, korr::RationalS64()));
    d->setSampleCount(values.size());
    d->interpolation = lumo::LCInterpolation::Linear;
    std::vector<korr::TypedNumber> typed;
    for (double v : values)
        typed.push_back(korr::TypedNumber::fromDouble(v));
    return lumo::LogChannelPtr(new TypedChannel(d, std::move(typed), std::move(times)));
}

// An opened memory data source over the log.
inline lumo::LogDataSourcePtr openMemorySource(const lumo::test::MemoryLog& log)
{
    lumo::LogDataSourcePtr source(new lumo::test::MemoryLogSource(nullptr, log));
    korr::String error;
    source->openFile("memory.mem", &error);
    return source;
}

} // namespace mathtest
