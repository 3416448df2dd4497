/*
 * Supplies the fixtures for running a math channel in tests without a real script parser or
 * application host. CountingHost tallies the callbacks a data source makes and supplies the math
 * context, while HandMathChannel swaps parsing for a builder that fills the program directly and
 * lets a test choose whether binding succeeds. mathDescription prepares the description such a
 * channel is constructed from, and readChannel pulls one block through readSamples and returns it
 * with the results for checking.
 */
#pragma once
// Math channels over programs put together by hand, on a memory data source
// with a host that counts what it is asked and hands out a math context.
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/SampleBlock.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathProgram.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace mathtest {

class CountingHost : public lumo::LogDataSourceHost
{
public:
    void requestChannelRebuild() override { ++rebuilds; }
    void channelChanged(lumo::LogChannel*) override { ++changes; }
    void baseUnitsChanged() override {}
    void limitsChanged() override { ++limits; }
    void peakDataChanged(lumo::LogChannel*) override {}
    lumo::LogDataLapInfoPtr lapInfo() override { return nullptr; }
    void fileName(korr::String& name) override { name.clear(); }
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::EcuIdentity&) override { return nullptr; }
    void markersChanged() override {}
    void channelsChanged() override {}
    void sourceOpened() override {}
    void lapDataChanged() override {}
    lumo::MathInfoPtr getMathInfo() override
    {
        ++contextRequests;
        return context;
    }

    lumo::MathInfoPtr context{new lumo::MathInfo()};
    // The counters are atomic, so a callback on another thread can raise them while a test reads
    // them.
    std::atomic<int> rebuilds{0};
    std::atomic<int> changes{0};
    std::atomic<int> limits{0};
    std::atomic<int> contextRequests{0};
};

// Fills the program in place of the parser; the status it answers is the
// parse result.
using ProgramBuilder = std::function<lumo::MathStatus(lumo::MathProgram& program)>;

class HandMathChannel : public lumo::MathChannel
{
public:
    HandMathChannel(const lumo::LogChannelInfoPtr& description, lumo::LogDataSource* source,
                    ProgramBuilder builder)
        : MathChannel(description, source), builder_(std::move(builder))
    {}

    std::atomic<int> parses{0};
    std::atomic<int> binds{0};
    // Set to false, this makes bindProgram answer failure; the attempt still counts in binds.
    std::atomic<bool> bindAnswer{true};

protected:
    ~HandMathChannel() override = default;

    lumo::MathStatus parseScript(lumo::MathProgram& program, const korr::String&,
                                 const lumo::MathInfoPtr&) override
    {
        ++parses;
        return builder_(program);
    }
    bool bindProgram(lumo::MathProgram&, const std::vector<lumo::LayerEntry>&,
                     std::int32_t) override
    {
        ++binds;
        return bindAnswer.load();
    }

private:
    ProgramBuilder builder_;
};

inline lumo::LogChannelInfoPtr mathDescription(const char* name, const char* script = "x")
{
    lumo::LogChannelInfoPtr d = lumo::LogChannelInfo::create();
    lumo::MathChannel::initMathDescription(*d, name);
    d->script = script;
    return d;
}

// A read of `count` samples from `first`, with times when asked.
struct Read
{
    std::int64_t written = 0;
    // Starts at a negative value, so a test can tell whether readSamples set it.
    std::int64_t next = -7;
    lumo::SampleBlock block;

    korr::TypedNumber value(std::size_t i) const
    {
        // Unpacks the stored form of one sample; i must lie below the count the block was sized
        // to.
        return korr::TypedNumber::unpack(block.decoded[i].data());
    }
    double number(std::size_t i) const { return value(i).toDouble(); }
};

inline Read readChannel(lumo::LogChannel& channel, std::int64_t first, std::size_t count,
                        bool times = false)
{
    Read r;
    r.block.resize(count);
    r.block.firstIndex = first;
    // Times are sized here only on request. Each entry starts at -1, so one that the read left
    // unfilled stands out.
    if (times)
        r.block.times.assign(count, -1);
    r.written = channel.readSamples(r.block, r.next);
    return r;
}

} // namespace mathtest
