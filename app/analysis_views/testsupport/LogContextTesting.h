#pragma once
// Helpers of the analysis views' tests: a listener that counts the events
// of a context it is handed, and logs opened into a context from memory.
#include "analysis/logdata/LogFileEvents.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/ViewEvents.h"
#include "core/foundation/signals/EventHandler.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace lumo::test {

constexpr TimeValue kMs = 1'000'000;

class ViewEventRecorder : public korr::GuardedObject,
                          public korr::EventHandler<events::LogLoaded>,
                          public korr::EventHandler<events::LayersChanged>,
                          public korr::EventHandler<events::SelectionTime>,
                          public korr::EventHandler<events::SelectionDistance>,
                          public korr::EventHandler<events::SelectionCorrelated>,
                          public korr::EventHandler<events::ViewTime>,
                          public korr::EventHandler<events::ViewCorrelated>,
                          public korr::EventHandler<events::LayerSelectionCorrelatedAll>
{
public:
    void handleEvent(const events::LogLoaded&) override { note("LogLoaded"); }
    void handleEvent(const events::LayersChanged&) override { note("LayersChanged"); }
    void handleEvent(const events::SelectionTime&) override { note("SelectionTime"); }
    void handleEvent(const events::SelectionDistance&) override { note("SelectionDistance"); }
    void handleEvent(const events::SelectionCorrelated& e) override
    {
        selection = e.range;
        note("SelectionCorrelated");
    }
    void handleEvent(const events::ViewTime&) override { note("ViewTime"); }
    void handleEvent(const events::ViewCorrelated& e) override
    {
        view = e.range;
        note("ViewCorrelated");
    }
    void handleEvent(const events::LayerSelectionCorrelatedAll&) override
    {
        note("LayerSelectionCorrelatedAll");
    }

    int count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& s : names)
            n += s == name ? 1 : 0;
        return n;
    }

    std::vector<std::string> names;
    RangeCorrelated selection;
    RangeCorrelated view;
    // Called after each note, with the name.
    std::function<void(const std::string&)> onEvent;

private:
    void note(const std::string& name)
    {
        names.push_back(name);
        if (onEvent)
            onEvent(name);
    }
};

// A distance channel "Distance" (0, 1, 3, 6, 10 and 15 m every 100 ms) and a
// speed channel.
inline MemoryLog drivenLog()
{
    MemoryLog log;
    log.addEvenly("Distance", "distance:m", 100 * kMs, {0, 1, 3, 6, 10, 15});
    log.addEvenly("Speed", "speed:km/h", 100 * kMs, {0, 36, 72, 108, 144, 180});
    log.updateDuration();
    return log;
}

// Opens the log into the context (the name's extension picks nothing: the
// memory source reads it) and waits for its LogLoaded.
inline LayerPtr openLog(LogContextImpl& context, ViewEventRecorder& recorder, const MemoryLog& log,
                        const char* name)
{
    const int before = recorder.count("LogLoaded");
    LayerPtr layer =
        context.logFileModel().openFile(korr::String(name), MemoryLogSource::factory(log));
    EXPECT_TRUE(
        korr::testing::pumpUntil([&] { return recorder.count("LogLoaded") == before + 1; }));
    return layer;
}

} // namespace lumo::test
