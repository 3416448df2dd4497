// Compiles untrusted bytes, read as UTF-8 text, as a math text, binds the
// program to two layers of a log held in memory (a fixed-rate and a
// variable-rate channel with units, a distance channel, laps; two table
// functions in its library) and evaluates up to 256 samples of its time
// base. Every step ends with a value, a parse status or a MathVMException.
#include "analysis/logdata/LayerEntry.h"
#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/testsupport/MemoryLogSource.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathTableFunction.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathVMException.h"
#include "core/units/UnitSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace lumo;

// The fixture the inputs share: two in-memory logs and the math information, all filled in the
// constructor, from which layers() makes data sources on request.
struct Log
{
    Log()
    {
        std::vector<double> speed;
        std::vector<double> distance;
        // Speed is a ramp from 100 to 136 that restarts every 37 samples; distance climbs steadily
        // to 74.75. At a spacing of 1'000'000 the last sample lies at 299'000'000, so the rpm
        // times and the laps below fall inside the log.
        for (int i = 0; i < 300; ++i) {
            speed.push_back(100.0 + (i % 37));
            distance.push_back(i * 0.25);
        }
        log.addEvenly("speed", "speed:km/h", 1'000'000, speed).period = 1'000'000;
        log.addEvenly("Distance", "distance:m", 1'000'000, distance).period = 1'000'000;
        log.add("rpm", "engine_speed:rpm", {0, 3'000'000, 10'000'000, 120'000'000, 290'000'000},
                {900, 2500, 6000, 7000, 1200});
        log.laps = {0, 100'000'000, 200'000'000};
        log.updateDuration();
        // Copied after the laps and duration are set, so the second log has them too. The next
        // line drops whichever channel was added last, so rpm must stay the final one added.
        second = log;
        second.channels.pop_back(); // no rpm on the second layer

        const auto units = korr::units::UnitSystem::createDefault();
        MathLibrary library;
        // This assignment replaces the whole list, so the table functions have to be appended
        // after it.
        library.functions() = builtinFunctions();
        library.functions().push_back(makeTableFunction(
            "gain", "gain(x)", "", LookupTable{{LookupAxis({0.0, 50.0, 200.0})}, {0, 1, 4}}));
        library.functions().push_back(makeTableFunction(
            "map", "map(x, y)", "",
            LookupTable{{LookupAxis({0.0, 100.0}), LookupAxis({1000.0, 5000.0, 8000.0})},
                        {0, 1, 2, 3, 4}}));
        // The aliasing shared_ptr points at the quantities but shares ownership of the whole unit
        // system, which keeps it alive after the local pointer is gone.
        info = MathInfoPtr(
            new MathInfo(std::shared_ptr<const korr::units::UnitsModel>(units, &units->quantities),
                         {}, &library));
    }

    // Opens new sources on every call, so sources opened for one input are not reused for the
    // next.
    std::vector<LayerEntry> layers() const
    {
        std::vector<LayerEntry> entries;
        for (const test::MemoryLog* memory : {&log, &second}) {
            LogDataSourcePtr source(new test::MemoryLogSource(nullptr, *memory));
            korr::String error;
            source->openFile("memory.mem", &error);
            DistanceChannelOptions options;
            options.useExisting = true;
            options.existingNames = {"Distance"};
            source->makeDistanceChannel(options);
            entries.emplace_back(source);
        }
        // Both logs hold the same distance samples, 0.25 apart; 3.0 equals twelve such steps and
        // sets the second layer's reference apart from the first.
        entries[1].reference.distanceOffset = 3.0;
        return entries;
    }

    test::MemoryLog log;
    test::MemoryLog second;
    MathInfoPtr info;
};

// A bare channel to pass to bind. The private destructor rules out stack instances, so it is
// created with new and released through the base class's virtual destructor.
class Owner : public LogChannel
{
public:
    Owner() : LogChannel(LogChannelInfo::create()) {}

private:
    ~Owner() override = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Log log;
    if (size > 4096)
        return 0;
    // The explicit size keeps zero bytes in the text instead of ending it at the first one.
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const korr::String text = korr::String::fromUtf8(utf8);

    MathProgram program(log.info);
    const MathStatus status = parseMathProgram(text, program, nullptr, log.info);
    if (!status.ok)
        return 0;
    const LogChannelPtr owner(new Owner);
    try {
        // The parity of the input length picks the last argument: 10 bytes pass 0, 11 pass 1, so
        // one trailing space runs the same formula the other way.
        if (!program.bind(log.layers(), owner.get(), size % 2))
            return 0;
        MathVM vm;
        MathValueBlock result;
        const std::int64_t count = std::min<std::int64_t>(program.timeBaseCount(), 256);
        // Without a time base there is nothing to seek, so a single lane is evaluated and the copy
        // check is skipped.
        if (!program.timeBase()) {
            vm.execute(result, program, 1);
            return 0;
        }
        for (std::int64_t index = 0; index < count; index += MathValueBlock::kLanes) {
            if (!program.seekTimeBase(index))
                break;
            // The last run is narrowed to what remains: with 64 lanes, 150 samples would run as
            // 64, 64 and 22.
            vm.execute(result, program,
                       std::int32_t(std::min<std::int64_t>(MathValueBlock::kLanes, count - index)));
        }
        // A copy evaluates the same.
        const std::unique_ptr<MathProgram> copy = program.clone();
        // Compares instruction counts only; the copy itself is not executed.
        if (copy->instructions().size() != program.instructions().size())
            std::abort();
    } catch (const MathVMException&) {
    }
    return 0;
}
