// The fuel map tools and the injector resize on the real cell model, over a
// calibration held in memory: a map of one-byte raw sites, the scale factor
// "mspb", the load compression "LD0MPC", the crank tables and the
// secondary-injector ratio.
#include "app/calmodel/FuelMapTools.h"
#include "app/calmodel/InjectorResize.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korr::fuel_map_tools_test {
namespace {

using vellora::Var;
using Grid = std::vector<std::vector<int>>; // [load line][column]
using Kind = FuelMapTools::MessageKind;

// Counts the batches the tools hold the calibration for.
class CountingCalibration : public vellora::test::MemoryCalibration
{
public:
    using MemoryCalibration::MemoryCalibration;
    // Counts without calling the base class. `depth` is the number of holds open now, while
    // `retains` only grows.
    void retain() override
    {
        ++retains;
        ++depth;
    }
    void release() override
    {
        ++releases;
        --depth;
    }
    bool writeBytes(const vellora::EcuDataRef& ref, const std::uint8_t* data, std::uint8_t state,
                    std::uint8_t option) override
    {
        // Counted before the write is passed on, so an attempt counts even if the base class turns
        // it down.
        ++writes;
        writesOutsideBatch += depth == 0 ? 1 : 0;
        return MemoryCalibration::writeBytes(ref, data, state, option);
    }
    int retains = 0;
    int releases = 0;
    int depth = 0;
    int writes = 0;
    // Stays 0 only if each write fell between a retain() and its release().
    int writesOutsideBatch = 0;
};

// Single bytes lie side by side. The map and the crank tables are 0x100 bytes apart, far more than
// the largest map here, with nine one-byte sites, can fill.
constexpr std::uint32_t kMspb = 0x10;
constexpr std::uint32_t kCompression = 0x11;
constexpr std::uint32_t kSecondary = 0x12;
constexpr std::uint32_t kMap = 0x100;
constexpr std::uint32_t kCrankFuel = 0x200;
constexpr std::uint32_t kCrankPulse = 0x300;

// The memberwise comparison lets a test compare whole lists, which checks the number, order, kind
// and exact wording of the messages at once.
struct Message
{
    Kind kind;
    std::string text;
    bool operator==(const Message&) const = default;
};

// Lets a failed comparison print the messages as readable text.
std::ostream& operator<<(std::ostream& out, const Message& m)
{
    return out << (m.kind == Kind::Warning ? "warning: " : "information: ") << m.text;
}

// The order of the members matters. `cal` is given the address of `vdf`, so `vdf` comes first, and
// `model`, built over the map and the session, is destroyed before the objects it was built on.
struct Fixture
{
    vellora::Vdf vdf;
    CountingCalibration cal{0, 0x1000, &vdf};
    vellora::Ecu ecu{nullptr};
    CommandHistory history;
    calmodel_test::TestSession session;
    vellora::Map* map = nullptr;
    vellora::Option* mspb = nullptr;
    vellora::Option* compression = nullptr;
    std::unique_ptr<MetaObjectModel> model;
    std::vector<Message> messages;

    // The map's raw sites, rows the load lines; `withCompression` adds
    // "LD0MPC".
    explicit Fixture(const Grid& sites, int factor = 10, bool withCompression = true,
                     int compressionValue = 255)
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        map = vdf.createMap();
        map->setName("Fuel");
        map->setDataType(11);
        map->setAddress(kMap, 1);
        // Axis 0 runs over the columns and axis 1 over the load lines. The width is taken from the
        // first line, so the grid must have at least one line and all its lines must be equally
        // long.
        map->axisObject(0).setCount(int(sites.front().size()));
        map->axisObject(1).setCount(int(sites.size()));
        mspb = option("mspb", kMspb);
        if (withCompression)
            compression = option("LD0MPC", kCompression);
        model = std::make_unique<MetaObjectModel>(map, &session);
        for (int i = 0; i < int(sites.size()); ++i)
            for (int j = 0; j < int(sites[i].size()); ++j)
                model->setRaw(Var::ofInt32(sites[i][j]), model->makeIndex(i, j), 0);
        // The casts keep only the low byte, so both values must lie within 0 to 255 to arrive
        // unchanged.
        cal.poke(kMspb, {std::uint8_t(factor)});
        cal.poke(kCompression, {std::uint8_t(compressionValue)});
        // Attached only after the sites are filled in, so the set-up leaves no undo step and
        // position() counts just the work of the tool under test.
        ecu.setCommandHistory(&history);
        // Forgets what the set-up did. `depth` is not reset: it must already be back at 0, or
        // writesOutsideBatch would miss writes made without a hold.
        cal.retains = cal.releases = cal.writes = cal.writesOutsideBatch = 0;
    }
    // `history` is declared after `ecu` and so is destroyed first. Detaching it here keeps `ecu`
    // from pointing at a destroyed history in between.
    ~Fixture() { ecu.setCommandHistory(nullptr); }

    vellora::Option* option(const char* name, std::uint32_t address)
    {
        vellora::Option* o = vdf.createOption();
        o->setName(name);
        o->setDataType(11);
        o->setAddress(address, 1);
        return o;
    }

    // Reads the raw site values back through the model, in the same [load line][column] layout
    // that the constructor takes.
    Grid sites() const
    {
        Grid grid(model->rowCount(), std::vector<int>(model->columnCount()));
        for (int i = 0; i < model->rowCount(); ++i)
            for (int j = 0; j < model->columnCount(); ++j)
                grid[i][j] = model->getRaw(model->makeIndex(i, j), nullptr).toInt32();
        return grid;
    }
    int state(int row, int column) const
    {
        std::uint8_t s = 0;
        model->getRaw(model->makeIndex(row, column), &s);
        // The mask leaves only the state code, so a test can compare it with a single ValueState.
        return s & ValueState::CodeMask;
    }
    // This and compressionValue() read the byte from the calibration itself, so they show what was
    // stored and not what an object reports.
    int factor() const { return cal.byteAt(kMspb); }
    int compressionValue() const { return cal.byteAt(kCompression); }

    FuelMapTools::Notify notify()
    {
        // The callback captures the fixture and must not outlive it. It appends, so messages from
        // several calls pile up until a test clears them.
        return [this](Kind kind, const String& text) {
            messages.push_back({kind, text.toStdString()});
        };
    }
    // The calibration was held for every write and let go again.
    void expectBalancedBatch(int batches = 1) const
    {
        // An operation takes one hold for all its writes, not one for each write.
        EXPECT_EQ(cal.retains, batches);
        EXPECT_EQ(cal.releases, cal.retains);
        EXPECT_EQ(cal.writesOutsideBatch, 0);
    }
};

Message warning(const char* text)
{
    return {Kind::Warning, text};
}
Message information(const char* text)
{
    return {Kind::Information, text};
}

TEST(FuelMapToolsTest, RescaleBringsTheLargestSiteTo240AndKeepsTheFuelQuantity)
{
    Fixture f({{30, 60}, {90, 120}});
    // The second argument silences the success message. Warnings come through even when it is
    // true, as the refusal cases below show.
    EXPECT_TRUE(FuelMapTools::rescaleFuelMap(f.model.get(), false, f.notify()));
    // 10 x 120 / 240 = 5: every site doubles.
    EXPECT_EQ(f.factor(), 5);
    // Factor times site is the fuel quantity and must not change: 10 x 30 = 300 before, 5 x 60 =
    // 300 after.
    EXPECT_EQ(f.sites(), (Grid{{60, 120}, {180, 240}}));
    EXPECT_EQ(f.messages, std::vector<Message>{information("The map was successfully rescaled.")});
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(f.state(i, j), ValueState::Optimised);
    EXPECT_EQ(f.cal.stateAt(kMspb) & ValueState::CodeMask, ValueState::Optimised);
    f.expectBalancedBatch();
    // One undo step takes the factor and every site back.
    EXPECT_EQ(f.history.position(), 1);
    f.history.undo();
    EXPECT_EQ(f.factor(), 10);
    EXPECT_EQ(f.sites(), (Grid{{30, 60}, {90, 120}}));
}

TEST(FuelMapToolsTest, RescaleRaisesTheFactorUntilNoSiteExceeds245)
{
    // 7 x 250 / 240 = 7.29 -> 7; 1750 / 7 = 250 > 245 -> 8 (218.75).
    Fixture f({{100, 250}, {50, 25}}, 7);
    EXPECT_TRUE(FuelMapTools::rescaleFuelMap(f.model.get(), true, f.notify()));
    EXPECT_EQ(f.factor(), 8);
    // The new sites are truncated, not rounded: 700 / 8 = 87.5 gives 87, and 350 / 8 = 43.75 gives
    // 43. Fuel is therefore kept only to within one unit of the new factor.
    EXPECT_EQ(f.sites(), (Grid{{87, 218}, {43, 21}}));
    EXPECT_TRUE(f.messages.empty());
}

TEST(FuelMapToolsTest, RescaleKeepsTheFactorWithinItsType)
{
    struct Case
    {
        const char* what;
        int factor;
        Grid sites;
    };
    const Case cases[] = {
        // 1 x 100 / 240 truncates to 0, which would divide every site by
        // zero: the least unit stays.
        {"below one unit", 1, {{100, 50}, {20, 10}}},
        // 255 x 250 / 240 = 265 does not fit the byte (it would wrap to 9):
        // the largest byte stays, and the map is as good as it gets.
        {"beyond the type", 255, {{250, 50}, {20, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.sites, c.factor);
        // False means that nothing was changed, not that the call failed: an already optimal map
        // gets an information message, not a warning.
        EXPECT_FALSE(FuelMapTools::rescaleFuelMap(f.model.get(), false, f.notify()));
        EXPECT_EQ(f.factor(), c.factor);
        EXPECT_EQ(f.sites(), c.sites);
        EXPECT_EQ(f.messages, std::vector<Message>{information("The map is already optimal.")});
        // An unchanged factor must stop the work before any site is rewritten, even with its old
        // value; otherwise an empty undo step could appear.
        EXPECT_EQ(f.cal.writes, 0);
        EXPECT_EQ(f.history.position(), 0);
    }
}

TEST(FuelMapToolsTest, RefusedOperationsWarnAndWriteNothing)
{
    struct Case
    {
        const char* what;
        Grid sites;
        int factor;
        bool withCompression;
        bool readOnly;
        // A plain function pointer, so the lambdas below must not capture anything.
        bool (*run)(Fixture&);
        Message expected;
    };
    // Runs quietly on purpose, so these cases also prove that the quiet mode does not swallow
    // warnings.
    const auto rescale = [](Fixture& f) {
        return FuelMapTools::rescaleFuelMap(f.model.get(), true, f.notify());
    };
    const auto optimise = [](Fixture& f) {
        return FuelMapTools::optimiseFuelMap(f.model.get(), f.notify());
    };
    const auto unoptimise = [](Fixture& f) {
        return FuelMapTools::unoptimiseFuelMap(f.model.get(), f.notify());
    };
    // Has two load lines and no zero site, so a case that uses it is refused for its other
    // settings alone.
    const Grid plain = {{40, 60}, {80, 120}};
    // Each case breaks one precondition. The first line of a grid is the minimum load line and the
    // last one the maximum, so {{40, 60}, {80, 0}} has its zero on the maximum line.
    const Case cases[] = {
        {"read-only rescale", plain, 10, true, true, rescale,
         warning("The map is read-only and cannot be modified.")},
        {"read-only optimise", plain, 10, true, true, optimise,
         warning("The map is read-only and cannot be modified.")},
        {"read-only unoptimise", plain, 10, true, true, unoptimise,
         warning("The map is read-only and cannot be modified.")},
        {"zero factor rescale", plain, 0, true, false, rescale,
         warning("\"mspb\" is currently set to zero, cannot rescale.")},
        {"zero factor optimise", plain, 0, true, false, optimise,
         warning("\"mspb\" is currently set to zero, cannot optimize.")},
        {"all zero",
         {{0, 0}, {0, 0}},
         10,
         true,
         false,
         rescale,
         warning("The map currently has all sites set to zero, cannot rescale.")},
        {"no compression optimise", plain, 10, false, false, optimise,
         warning("LD0MPC is not available, cannot optimize.")},
        {"no compression unoptimise", plain, 10, false, false, unoptimise,
         warning("LD0MPC is not available, cannot optimize.")},
        {"zero on the maximum load line",
         {{40, 60}, {80, 0}},
         10,
         true,
         false,
         optimise,
         warning("Maximum load line contains a zero fuel value, cannot optimise.")},
        {"zero on the minimum load line",
         {{0, 60}, {80, 120}},
         10,
         true,
         false,
         optimise,
         warning("Minimum load line contains a zero fuel value, cannot optimise.")},
        // One load line: no compression factor can be spread over it.
        {"one load line",
         {{40, 60, 80}},
         10,
         true,
         false,
         optimise,
         warning("The map needs at least two load lines, cannot optimize.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.sites, c.factor, c.withCompression);
        // Set after the fixture has filled the map, so the flag cannot affect the set-up.
        f.map->setFlag(vellora::EcuObject::kReadOnly, c.readOnly);
        EXPECT_FALSE(c.run(f));
        EXPECT_EQ(f.messages, std::vector<Message>{c.expected});
        EXPECT_EQ(f.cal.writes, 0);
        // Only the balance matters here: a refusal may come while the calibration is held, as long
        // as it is let go again.
        EXPECT_EQ(f.cal.retains, f.cal.releases);
        EXPECT_EQ(f.history.position(), 0);
    }
}

TEST(FuelMapToolsTest, RescaleWithoutAScaleFactorOrOtherObjectsDoesNothing)
{
    Fixture f({{40, 60}, {80, 120}});
    f.mspb->setName("not the factor");
    // Objects are looked up by name through the definition, so a renamed object has to be indexed
    // again or it might still be found under its old name.
    f.vdf.reindex(f.mspb);
    EXPECT_FALSE(FuelMapTools::rescaleFuelMap(f.model.get(), true, f.notify()));
    EXPECT_FALSE(FuelMapTools::optimiseFuelMap(f.model.get(), f.notify()));
    EXPECT_EQ(f.messages,
              (std::vector<Message>{warning("MSPB is not available, cannot rescale."),
                                    warning("MSPB is not available, cannot optimize.")}));
    // No model, or a model without its object: silence.
    f.messages.clear();
    // Built without an object or a session, to stand for a model that is not attached to any map.
    MetaObjectModel detached;
    EXPECT_FALSE(FuelMapTools::rescaleFuelMap(nullptr, false, f.notify()));
    EXPECT_FALSE(FuelMapTools::optimiseFuelMap(&detached, f.notify()));
    EXPECT_FALSE(FuelMapTools::unoptimiseFuelMap(&detached, f.notify()));
    EXPECT_TRUE(f.messages.empty());
    EXPECT_EQ(f.cal.writes, 0);
}

TEST(FuelMapToolsTest, OptimiseOfEqualColumnsCompressesTheMinimumLoadLineToItsMaximum)
{
    // Every column 60 at the bottom, 120 at the top: c = 60 x 256 / 120.
    Fixture f({{60, 60, 60}, {90, 90, 90}, {120, 120, 120}}, 10);
    EXPECT_TRUE(FuelMapTools::optimiseFuelMap(f.model.get(), f.notify()));
    const int c = 128;
    // A stored 255 counts as no compression, so the new value is taken whole. Scaling 255 like a
    // real compression would give trunc(255 x 128 / 256) = 127.
    EXPECT_EQ(f.compressionValue(), c);
    EXPECT_EQ(f.cal.stateAt(kCompression) & ValueState::CodeMask, ValueState::Changed);
    // f = 0.5, 0.75, 1: every quotient is 120, the factor 10 x 120 / 240.
    EXPECT_EQ(f.factor(), 5);
    // Each line is divided by its own f: 60 / 0.5, 90 / 0.75 and 120 / 1 all give 120. The change
    // of factor then doubles this: 120 x 10 / 5 = 240.
    EXPECT_EQ(f.sites(), (Grid{{240, 240, 240}, {240, 240, 240}, {240, 240, 240}}));
    EXPECT_EQ(f.state(0, 0), ValueState::Optimised);
    // The smallest site went from 60 to 240.
    EXPECT_EQ(f.messages,
              std::vector<Message>{information("Increase in lowest fuelling resolution is 300%.")});
    f.expectBalancedBatch();
    EXPECT_EQ(f.history.position(), 1);
    // The compression, the factor and the sites depend on one another, so a single undo has to
    // restore all three.
    f.history.undo();
    EXPECT_EQ(f.compressionValue(), 255);
    EXPECT_EQ(f.factor(), 10);
    EXPECT_EQ(f.sites(), (Grid{{60, 60, 60}, {90, 90, 90}, {120, 120, 120}}));
}

TEST(FuelMapToolsTest, OptimiseKeepsTheCompressionWithinOneTo255)
{
    struct Case
    {
        const char* what;
        Grid sites;
        int compression;
    };
    // The stored byte must stay within 1 to 255. For the inverted map the plain formula gives 200
    // x 256 / 100 = 512, which is cut to 255.
    const Case cases[] = {
        // Bottoms far below the tops would give a compression of 0 or less
        // and a minimum load line divided by zero.
        {"tiny bottoms", {{1, 1}, {250, 250}}, 1},
        // A minimum load line above the maximum: more than none.
        {"inverted", {{200, 200}, {100, 100}}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.sites, 10);
        EXPECT_TRUE(FuelMapTools::optimiseFuelMap(f.model.get(), f.notify()));
        EXPECT_EQ(f.compressionValue(), c.compression);
        // With a compression of 1, a bottom site of 1 divided by 1/256 becomes 256, too large for
        // a byte until the rescale brings it down. No site may wrap or fall to 0 on the way.
        for (const auto& line : f.sites())
            for (int site : line) {
                EXPECT_GT(site, 0);
                EXPECT_LE(site, 255);
            }
    }
}

TEST(FuelMapToolsTest, OptimiseScalesAnExistingCompression)
{
    // Bottoms of 60 under tops of 120 again ask for 128 of 256. As the sites are already stored
    // against a compression of 200, the new one multiplies it instead of replacing it.
    Fixture f({{60, 60}, {120, 120}}, 10, true, 200);
    EXPECT_TRUE(FuelMapTools::optimiseFuelMap(f.model.get(), f.notify()));
    // trunc(200 x 128 / 256).
    EXPECT_EQ(f.compressionValue(), 100);
}

TEST(FuelMapToolsTest, UnoptimiseExpandsTheLoadLinesAndRescalesQuietly)
{
    // c = 128: the minimum load line holds twice its fuel.
    Fixture f({{240, 240}, {240, 240}}, 5, true, 128);
    EXPECT_TRUE(FuelMapTools::unoptimiseFuelMap(f.model.get(), f.notify()));
    // Back to 255, the value for no compression, since 256 would not fit the byte.
    EXPECT_EQ(f.compressionValue(), 255);
    // 120 on the minimum load line, then rescaled: 5 x 240 / 240 = 5 stays.
    EXPECT_EQ(f.sites(), (Grid{{120, 120}, {240, 240}}));
    EXPECT_EQ(f.factor(), 5);
    EXPECT_TRUE(f.messages.empty());
    // The sites count as optimised although the rescale that follows finds nothing to change in
    // the factor.
    EXPECT_EQ(f.state(0, 0), ValueState::Optimised);
    f.expectBalancedBatch();
    // Expanding the lines and rescaling them form one undo step, so no undo can leave expanded
    // sites beside the old compression.
    EXPECT_EQ(f.history.position(), 1);
}

TEST(FuelMapToolsTest, UnoptimiseWithoutCompressionOnlyRescalesQuietly)
{
    // Both values mean that no compression is in use. Taking 0 as a real factor would wipe out the
    // minimum load line. The byte is left as found: 0 does not become 255.
    for (int none : {255, 0}) {
        SCOPED_TRACE(none);
        Fixture f({{30, 60}, {90, 120}}, 10, true, none);
        EXPECT_TRUE(FuelMapTools::unoptimiseFuelMap(f.model.get(), f.notify()));
        EXPECT_EQ(f.sites(), (Grid{{60, 120}, {180, 240}}));
        EXPECT_EQ(f.factor(), 5);
        EXPECT_EQ(f.compressionValue(), none);
        EXPECT_TRUE(f.messages.empty());
        EXPECT_EQ(f.history.position(), 1);
    }
    // Its rescale still warns.
    Fixture zero({{0, 0}, {0, 0}}, 10, true, 255);
    // The inner rescale is quiet about success only, so its refusal reaches the user and makes the
    // whole operation return false.
    EXPECT_FALSE(FuelMapTools::unoptimiseFuelMap(zero.model.get(), zero.notify()));
    EXPECT_EQ(zero.messages, std::vector<Message>{warning(
                                 "The map currently has all sites set to zero, cannot rescale.")});
    EXPECT_EQ(zero.history.position(), 0);
}

TEST(FuelMapToolsTest, TheCommandsAreOfferedForFuelMapsOnly)
{
    Fixture f({{1, 2}, {3, 4}});
    EXPECT_TRUE(FuelMapTools::isFuelMap(f.model.get()));
    // Without the name, the map no longer qualifies. The "fuel" attribute set next is enough by
    // itself, whatever the map is called.
    f.map->setName("Ignition");
    EXPECT_FALSE(FuelMapTools::isFuelMap(f.model.get()));
    f.map->setAttribute("fuel", "1");
    EXPECT_TRUE(FuelMapTools::isFuelMap(f.model.get()));
    EXPECT_FALSE(FuelMapTools::isFuelMap(nullptr));
}

// ---- Injector resize -------------------------------------------------------

using InjectorResize::Rating;

TEST(InjectorResizeTest, TheRatiosConvertBetweenUnits)
{
    struct Case
    {
        const char* what;
        // A rating holds the flow, its unit, the pressure and its unit, in this order. In the
        // cases below, flow unit 0 is cc/min and 2 is lb/h; pressure unit 0 is bar, 1 is psi and 3
        // is kPa.
        Rating before;
        Rating after;
        // Expected ratios of flow (m) and pressure (q), each the new value over the old one once
        // both are in the same unit.
        double m;
        double q;
    };
    const Case cases[] = {
        {"double flow", {220, 0, 3, 0}, {440, 0, 3, 0}, 2.0, 1.0},
        {"3 to 4 bar", {440, 0, 3, 0}, {440, 0, 4, 0}, 1.0, 4.0 / 3.0},
        // 43.51131 psi is 3 bar.
        {"bar against psi", {440, 0, 3, 0}, {880, 0, 43.51131, 1}, 2.0, 1.0},
        // 41.90472 lb/h is 440 cc/min.
        {"cc/min against lb/h", {440, 0, 3, 0}, {41.90472, 2, 3, 0}, 1.0, 1.0},
        {"kPa", {440, 0, 300, 3}, {440, 0, 3, 0}, 1.0, 1.0},
        // 95.238 lb/h is 1000 cc/min.
        {"lb/h against cc/min", {1000, 0, 3, 0}, {95.238, 2, 3, 0}, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(InjectorResize::isComplete(c.before, c.after));
        EXPECT_NEAR(InjectorResize::flowRatio(c.before, c.after), c.m, 1e-6);
        EXPECT_NEAR(InjectorResize::pressureRatio(c.before, c.after), c.q, 1e-6);
        // Flow through an injector grows with the square root of the pressure, so going from 3 to
        // 4 bar gives sqrt(4 / 3) = 1.1547 and not 1.333.
        EXPECT_NEAR(InjectorResize::overallRatio(c.before, c.after), c.m * std::sqrt(c.q), 1e-6);
    }
    EXPECT_NEAR(InjectorResize::overallRatio({440, 0, 3, 0}, {440, 0, 4, 0}), 1.1547, 1e-4);
    // A zero pressure before the change would be the divisor of the pressure ratio, so such a
    // rating is not complete.
    EXPECT_FALSE(InjectorResize::isComplete({440, 0, 0, 0}, {440, 0, 3, 0}));
    // Unit 7 is not a known flow unit, so there is nothing to convert with, although all the
    // amounts are positive.
    EXPECT_FALSE(InjectorResize::isComplete({440, 0, 3, 0}, {440, 7, 3, 0}));
}

// Adds the objects that a resize touches besides the map. The base constructor has run by then, so
// the definition, the calibration and the history are already connected.
struct ResizeFixture : Fixture
{
    vellora::Table* crankFuel = nullptr;
    vellora::Table* crankPulse = nullptr;
    vellora::Option* secondary = nullptr;

    ResizeFixture() : Fixture({{40, 80}, {120, 160}})
    {
        crankFuel = table("Crank Fuel", kCrankFuel);
        crankPulse = table("initial crank pulse", kCrankPulse);
        secondary = option("secondary", kSecondary);
        // Even numbers, so that halving them gives exact results and the tests do not depend on
        // rounding.
        cal.poke(kCrankFuel, {100, 50, 20});
        cal.poke(kCrankPulse, {200, 10, 4});
        cal.poke(kSecondary, {30});
        // Cleared a second time, so that nothing done since the base constructor is counted.
        cal.retains = cal.releases = cal.writes = cal.writesOutsideBatch = 0;
    }
    vellora::Table* table(const char* name, std::uint32_t address)
    {
        vellora::Table* t = vdf.createTable();
        t->setName(name);
        t->setDataType(11);
        t->setAddress(address, 1);
        // Three entries, to match the three bytes stored for each crank table and read back by the
        // tests.
        t->xAxis().setCount(3);
        return t;
    }
};

TEST(InjectorResizeTest, TwiceTheFlowHalvesTheFuelAndDoublesTheSecondaryRatio)
{
    ResizeFixture f;
    // The flow ratio is 440 / 220 = 2 and the pressure stays the same, so the overall ratio is 2 x
    // sqrt(1) = 2. The map and both crank tables are divided by it, while the secondary ratio is
    // multiplied: 30 becomes 60.
    const InjectorResize::Outcome outcome =
        InjectorResize::apply(f.model.get(), {220, 0, 3, 0}, {440, 0, 3, 0});
    EXPECT_TRUE(outcome.changed);
    EXPECT_TRUE(outcome.crankFuelFound);
    EXPECT_TRUE(outcome.crankPulseFound);
    EXPECT_EQ(f.sites(), (Grid{{20, 40}, {60, 80}}));
    EXPECT_EQ(f.cal.peek(kCrankFuel, 3), (std::vector<std::uint8_t>{50, 25, 10}));
    EXPECT_EQ(f.cal.peek(kCrankPulse, 3), (std::vector<std::uint8_t>{100, 5, 2}));
    EXPECT_EQ(f.cal.byteAt(kSecondary), 60);
    EXPECT_EQ(f.state(1, 1), ValueState::Optimised);
    EXPECT_EQ(f.cal.stateAt(kCrankFuel) & ValueState::CodeMask, ValueState::Optimised);
    EXPECT_EQ(f.cal.stateAt(kSecondary) & ValueState::CodeMask, ValueState::Optimised);
    // Four objects change under a single hold, and the next check wants a single undo step for
    // them too.
    f.expectBalancedBatch();
    EXPECT_EQ(f.history.position(), 1);
    f.history.undo();
    EXPECT_EQ(f.sites(), (Grid{{40, 80}, {120, 160}}));
    EXPECT_EQ(f.cal.byteAt(kSecondary), 30);
}

TEST(InjectorResizeTest, MissingTablesAreSkippedAndTheRestIsStillChanged)
{
    ResizeFixture f;
    // Renaming and reindexing hides the table from the lookup while its bytes stay in place, so
    // the test can prove below that they were not touched.
    f.crankPulse->setName("something else");
    f.vdf.reindex(f.crankPulse);
    f.secondary->setName("not secondary");
    f.vdf.reindex(f.secondary);
    const InjectorResize::Outcome outcome =
        InjectorResize::apply(f.model.get(), {220, 0, 3, 0}, {440, 0, 3, 0});
    // A missing table does not stop the resize: `changed` tells that the map was resized, and the
    // found flags tell which crank tables took part.
    EXPECT_TRUE(outcome.changed);
    EXPECT_TRUE(outcome.crankFuelFound);
    EXPECT_FALSE(outcome.crankPulseFound);
    EXPECT_EQ(f.sites(), (Grid{{20, 40}, {60, 80}}));
    EXPECT_EQ(f.cal.peek(kCrankPulse, 3), (std::vector<std::uint8_t>{200, 10, 4}));
    EXPECT_EQ(f.cal.byteAt(kSecondary), 30);
}

TEST(InjectorResizeTest, AnIncompleteRatingChangesNothingAndHoldsNothing)
{
    ResizeFixture f;
    // The old flow of 0 would be the divisor of the flow ratio, so this call has to stop before
    // computing anything.
    EXPECT_FALSE(InjectorResize::apply(f.model.get(), {0, 0, 3, 0}, {440, 0, 3, 0}).changed);
    EXPECT_FALSE(InjectorResize::apply(nullptr, {220, 0, 3, 0}, {440, 0, 3, 0}).changed);
    EXPECT_EQ(f.cal.writes, 0);
    // Stricter than a balanced count: the ratings and the model are checked before the calibration
    // is held at all.
    EXPECT_EQ(f.cal.retains, 0);
    EXPECT_EQ(f.cal.releases, 0);
}

} // namespace
} // namespace korr::fuel_map_tools_test
