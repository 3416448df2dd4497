/*
 * Exercises CalibrationProcessor, which pairs the objects of a primary and a reference calibration
 * and hands the pairs to an action, and CalibrationComparer, which uses such a walk to find
 * objects and regions that differ. Side builds the same small definition on a calibration in
 * memory, so a test makes two of them and changes one detail. The processor keeps lists of paired,
 * skipped and unpaired objects that outlast a run and decide what a later run hands out. During a
 * walk it also listens to the primary's changed signal, from which it counts changes and reports
 * alias conflicts.
 */
#include "ecu/calibration/CalibrationProcessor.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"

#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfObjectId.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

namespace vellora {
namespace {

using test::MemoryCalibration;
using Pairs = std::vector<std::pair<MetaObject*, MetaObject*>>;

// One side of a comparison: a definition "CMP" version "1" with two options
// at 0x10 and 0x11, a table of `tableLength` bytes at 0x100, a 3 x 4 map at
// 0x200 and a data region over 0x000-0x3FF, on a calibration in memory.
struct Side
{
    explicit Side(int tableLength = 4)
    {
        // Name and version are the same on both sides by default, because regions are compared
        // just between definitions that agree in them.
        vdf.setName("CMP");
        vdf.setVersion("1");
        for (int i = 0; i < 2; ++i) {
            Option* o = vdf.createOption();
            o->setName(korr::String("opt") + korr::String(std::to_string(i)));
            o->setDataType(11);
            o->setAddress(0x10 + std::uint32_t(i), 1);
            options.push_back(o);
        }
        table = vdf.createTable();
        table->setName("tab");
        table->setDataType(11);
        table->setAddress(0x100, 1);
        std::vector<Var> breakpoints;
        for (int i = 0; i < tableLength; ++i)
            breakpoints.push_back(Var::ofDouble(i * 10));
        // Breakpoints 0, 10, 20 and so on give the table its length: with tableLength 4 it
        // occupies 0x100 to 0x103.
        table->xAxis().setExplicitValues(breakpoints);
        map = vdf.createMap();
        map->setName("map");
        map->setDataType(11);
        map->setAddress(0x200, 1);
        map->axisObject(0).setCount(3);
        map->axisObject(1).setCount(4);
        addRegion(0x000, 0x400, 0);
        vdf.attachCalibration(&cal);
        // Fills the twelve map elements with 1 to 12, so no two of them are equal and none is the
        // 0 of untouched memory.
        for (std::uint32_t i = 0; i < 12; ++i)
            cal.poke(0x200 + i, {std::uint8_t(i + 1)});
    }
    Region* addRegion(std::uint32_t start, std::uint32_t size, std::int32_t kind)
    {
        Region* region = vdf.createRegion();
        region->setRange(start, size);
        region->setKind(kind);
        return region;
    }

    // Declared before cal, so the definition is already built when cal is given its address.
    Vdf vdf;
    MemoryCalibration cal{0, 0x10000, &vdf};
    // These pointers lead to objects created by vdf, so they are valid only as long as this Side
    // and the objects themselves exist.
    std::vector<Option*> options;
    Table* table = nullptr;
    Map* map = nullptr;
};

TEST(CalibrationComparerTest, EqualCalibrationsHaveNoDifferences)
{
    Side a, b;
    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    // The result says whether the comparison could be carried out in full, regions included, not
    // whether the two sides are equal.
    ASSERT_TRUE(comparer.compare(a.cal, b.cal, result));
    EXPECT_TRUE(result.empty());
    EXPECT_EQ(comparer.pairedPrimary.size(), 4u);
    // The lists keep the order of the walk: options first, then tables, then maps.
    EXPECT_EQ(comparer.pairedReference.items(),
              (std::vector<MetaObject*>{b.options[0], b.options[1], b.table, b.map}));
    EXPECT_TRUE(comparer.unpairedPrimary.empty());
    EXPECT_TRUE(comparer.unpairedReference.empty());
}

TEST(CalibrationComparerTest, ValueDifferences)
{
    {
        SCOPED_TRACE("one element of the 3 x 4 map");
        Side a, b;
        // The byte held 8 before. A single changed element puts the whole map into the
        // differences, once.
        b.cal.poke(0x200 + 7, {0x77});
        CalibrationComparer::Result result;
        CalibrationComparer().compare(a.cal, b.cal, result);
        EXPECT_EQ(result.differences, (Pairs{{a.map, b.map}}));
        // The region holding the element differs too.
        EXPECT_EQ(result.regionDifferences.size(), 1u);
    }
    {
        SCOPED_TRACE("the same values on another axis length");
        // The table bytes are zero on both sides, so the images are equal and the axis length
        // alone makes the difference; the regions therefore match.
        Side a(4), b(5);
        CalibrationComparer::Result result;
        CalibrationComparer().compare(a.cal, b.cal, result);
        EXPECT_EQ(result.differences, (Pairs{{a.table, b.table}}));
        EXPECT_TRUE(result.regionDifferences.empty());
    }
    {
        SCOPED_TRACE("an option");
        Side a, b;
        // 0x11 is the byte of options[1]; its neighbour at 0x10 stays equal and must not be
        // listed.
        a.cal.poke(0x11, {3});
        CalibrationComparer::Result result;
        CalibrationComparer().compare(a.cal, b.cal, result);
        EXPECT_EQ(result.differences, (Pairs{{a.options[1], b.options[1]}}));
    }
}

TEST(CalibrationComparerTest, ValuesCountNotBytes)
{
    {
        SCOPED_TRACE("equal bytes read as another type");
        Side a, b;
        b.options[1]->setDataType(10); // signed
        // Read as signed, 0xFF is -1, which is not what type 11 makes of it, so equal bytes still
        // give different values.
        a.cal.poke(0x11, {0xFF});
        b.cal.poke(0x11, {0xFF});
        CalibrationComparer::Result result;
        CalibrationComparer().compare(a.cal, b.cal, result);
        EXPECT_EQ(result.differences, (Pairs{{a.options[1], b.options[1]}}));
    }
    {
        SCOPED_TRACE("other bits outside the field");
        Side a, b;
        a.options[0]->setMask(0x0F);
        b.options[0]->setMask(0x0F);
        // Under the mask 0x0F both bytes give 5, so the options are equal. The region is compared
        // by raw bytes and does see 0x35 against 0x05.
        a.cal.poke(0x10, {0x35});
        b.cal.poke(0x10, {0x05});
        CalibrationComparer::Result result;
        CalibrationComparer().compare(a.cal, b.cal, result);
        EXPECT_TRUE(result.differences.empty());
        EXPECT_EQ(result.regionDifferences.size(), 1u);
    }
}

TEST(CalibrationComparerTest, RegionsAreComparedOnlyBetweenLikeDefinitions)
{
    {
        SCOPED_TRACE("equal name and version, another region count");
        Side a, b;
        // Leaves one region in a against two in b, so regions cannot be matched up one to one and
        // the whole region step is dropped, including the difference poked into the first one.
        b.addRegion(0x800, 0x10, 0);
        a.cal.poke(0x300, {1}); // in no object, in the first region
        CalibrationComparer::Result result;
        EXPECT_FALSE(CalibrationComparer().compare(a.cal, b.cal, result));
        EXPECT_TRUE(result.regionDifferences.empty());
    }
    {
        SCOPED_TRACE("another version");
        Side a, b;
        b.vdf.setVersion("2");
        CalibrationComparer::Result result;
        EXPECT_FALSE(CalibrationComparer().compare(a.cal, b.cal, result));
    }
    {
        SCOPED_TRACE("which regions are compared");
        Side a, b;
        // The compared flag is the expectation: the primary's bytes are changed wherever there is
        // an address, so a region that is compared has to show up as different.
        struct Row
        {
            std::uint32_t start, size;
            std::int32_t kind;
            bool compared;
        };
        const Row rows[] = {
            {0x1000, 0x10, 1, true},
            {0x1100, 0x10, 2, false},
            {0x1200, 0x10, 3, false},
            {0x1300, 0, 0, false},
            {EcuDataRef::kNoAddress, 0x10, 0, false},
        };
        std::vector<Region*> compared;
        for (const Row& row : rows) {
            Region* ra = a.addRegion(row.start, row.size, row.kind);
            b.addRegion(row.start, row.size, row.kind);
            // A region without an address has no byte to change.
            if (row.start != EcuDataRef::kNoAddress)
                a.cal.poke(row.start, {0xEE});
            if (row.compared)
                compared.push_back(ra);
        }
        // Both sides received the same rows, so the region counts agree and the comparison goes
        // ahead.
        CalibrationComparer::Result result;
        ASSERT_TRUE(CalibrationComparer().compare(a.cal, b.cal, result));
        // The base region at 0x000 is equal on both sides and adds nothing, so the list holds just
        // the rows marked as compared, in the order they were created.
        ASSERT_EQ(result.regionDifferences.size(), compared.size());
        for (std::size_t i = 0; i < compared.size(); ++i)
            EXPECT_EQ(result.regionDifferences[i].first, compared[i]);
    }
}

// A calibration in memory that records the largest read asked of it.
struct RecordingCalibration : MemoryCalibration
{
    using MemoryCalibration::MemoryCalibration;
    bool readBytes(const EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states = nullptr) const override
    {
        // Notes the size asked for before the read is tried, so a request that the memory refuses
        // counts as well.
        largestRead = std::max(largestRead, ref.size);
        return MemoryCalibration::readBytes(ref, data, states);
    }
    // Mutable because readBytes is const.
    mutable std::uint32_t largestRead = 0;
};

TEST(CalibrationComparerTest, LargeRegionsAreReadInChunks)
{
    // One region of 192 KiB inside both images, and one of 64 MiB beyond
    // them that neither can read: neither is read, or buffered, whole.
    constexpr std::uint32_t kImage = 0x30000;
    struct Case
    {
        const char* what;
        // Address 0 can stand for "none" because no case needs to change the first byte.
        std::uint32_t primaryPoke; // 0: none
        std::uint32_t referencePoke;
        std::size_t differences;
    };
    // The image is three pieces of 0x10000 bytes. The changed bytes lie in different pieces,
    // 0x2FFFF in the third and 0x10005 in the second, so a loop that stopped early would miss one.
    const Case cases[] = {
        {"equal", 0, 0, 0},
        {"the last byte differs", kImage - 1, 0, 1},
        {"a byte in the second chunk differs", 0x10005, 0, 1},
        {"the same byte changed alike", 0x20000, 0x20000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vdf va, vb;
        for (Vdf* vdf : {&va, &vb}) {
            vdf->setName("BIG");
            vdf->setVersion("1");
            vdf->createRegion()->setRange(0, kImage);
            // Starts at 0x1000000, far past the image. Neither side can read it, and the "equal"
            // case shows that this does not count as a difference.
            vdf->createRegion()->setRange(0x1000000, 0x4000000);
        }
        RecordingCalibration a{0, kImage, &va}, b{0, kImage, &vb};
        if (c.primaryPoke)
            a.poke(c.primaryPoke, {0x5A});
        if (c.referencePoke)
            b.poke(c.referencePoke, {0x5A});
        CalibrationComparer::Result result;
        // Called directly, without a walk over objects, as these definitions hold regions alone.
        ASSERT_TRUE(CalibrationComparer::compareRegions(a, b, result));
        EXPECT_EQ(result.regionDifferences.size(), c.differences);
        // No single read may exceed 64 KiB, which also rules out one request for the 64 MiB
        // region.
        EXPECT_LE(a.largestRead, 0x10000u);
        EXPECT_LE(b.largestRead, 0x10000u);
    }
}

TEST(CalibrationComparerTest, WithoutADefinitionNothingIsWalked)
{
    Side a;
    MemoryCalibration bare;
    // The missing definition is tried on either side, since the walk needs both.
    for (bool primaryBare : {true, false}) {
        CalibrationComparer comparer;
        CalibrationComparer::Result result;
        EXPECT_FALSE(primaryBare ? comparer.compare(bare, a.cal, result)
                                 : comparer.compare(a.cal, bare, result));
        EXPECT_TRUE(comparer.pairedPrimary.empty());
        EXPECT_TRUE(comparer.unpairedReference.empty());
        VdfIndexMatcher matcher;
        CalibrationProcessor::Context context(comparer, bare, a.cal, matcher);
        // The action is empty, so process has to turn the pair down before it would call it.
        EXPECT_FALSE(comparer.process(context, {}));
    }
}

// Pairs every primary object with the first candidate of its kind.
struct FirstCandidate : VdfItemMatcher
{
    // Accepting whatever is offered ends the search at the first candidate, so two primary objects
    // can end up with the same partner.
    bool matches(MetaObject*, MetaObject*) override { return true; }
};

// Collects what a walk hands out. The action holds a pointer to this object, so a Handed must stay
// in place until the last run that uses its action is over.
struct Handed
{
    CalibrationProcessor::Action action()
    {
        return [this](CalibrationProcessor::Context&, MetaObject* p, MetaObject* r) {
            pairs.emplace_back(p, r);
        };
    }
    Pairs pairs;
};

TEST(CalibrationProcessorTest, ListsAcrossRuns)
{
    Side a, b;
    // The reference has a table the primary lacks; the primary's first
    // option is excluded from comparing.
    Table* second = b.vdf.createTable();
    second->setName("tab2");
    // The flag is set on the primary alone, yet the partner in the reference must be listed as
    // skipped too, not as unpaired.
    a.options[0]->setFlag(EcuObject::kIgnoredInCompare, true);

    CalibrationProcessor processor;
    VdfIndexMatcher matcher;
    CalibrationProcessor::Context context(processor, a.cal, b.cal, matcher);
    Handed handed;
    ASSERT_TRUE(processor.process(context, handed.action()));
    EXPECT_EQ(handed.pairs,
              (Pairs{{a.options[1], b.options[1]}, {a.table, b.table}, {a.map, b.map}}));
    EXPECT_EQ(processor.skippedPrimary.items(), std::vector<MetaObject*>{a.options[0]});
    EXPECT_EQ(processor.skippedReference.items(), std::vector<MetaObject*>{b.options[0]});
    EXPECT_EQ(processor.unpairedReference.items(), std::vector<MetaObject*>{second});
    EXPECT_TRUE(processor.unpairedPrimary.empty());

    // A second run hands nothing again, and the lists stay as they were.
    handed.pairs.clear();
    // The same context and processor are used again, so the lists from the first run are still
    // filled and leave nothing to hand out.
    ASSERT_TRUE(processor.process(context, handed.action()));
    EXPECT_TRUE(handed.pairs.empty());
    EXPECT_EQ(processor.pairedPrimary.size(), 3u);
    EXPECT_EQ(processor.unpairedReference.size(), 1u);

    // Without skipping flagged objects the skipped one stays skipped: the
    // lists remember it.
    processor.skipFlagged = false;
    ASSERT_TRUE(processor.process(context, handed.action()));
    EXPECT_TRUE(handed.pairs.empty());

    // A fresh processor with skipping off pairs it.
    CalibrationProcessor fresh;
    fresh.skipFlagged = false;
    CalibrationProcessor::Context again(fresh, a.cal, b.cal, matcher);
    ASSERT_TRUE(fresh.process(again, handed.action()));
    // The pairs were cleared before the second run and nothing has been added since, so the front
    // pair can only come from the fresh processor.
    ASSERT_FALSE(handed.pairs.empty());
    EXPECT_EQ(handed.pairs.front(), (Pairs::value_type{a.options[0], b.options[0]}));
}

TEST(CalibrationProcessorTest, UnmatchedPrimaryAndSharedPartner)
{
    Side a, b;
    // Removes the reference's one map, so the primary's map has no candidate even for a matcher
    // that accepts anything.
    b.vdf.removeMap(0);
    CalibrationProcessor processor;
    FirstCandidate first;
    CalibrationProcessor::Context context(processor, a.cal, b.cal, first);
    Handed handed;
    ASSERT_TRUE(processor.process(context, handed.action()));
    // Both options pair with the first reference option: handed twice,
    // listed once; the second reference option is left over.
    EXPECT_EQ(
        handed.pairs,
        (Pairs{{a.options[0], b.options[0]}, {a.options[1], b.options[0]}, {a.table, b.table}}));
    // Two pairs share options[0], but the list keeps an object once, at the place where it was
    // first added.
    EXPECT_EQ(processor.pairedReference.items(), (std::vector<MetaObject*>{b.options[0], b.table}));
    EXPECT_EQ(processor.unpairedReference.items(), std::vector<MetaObject*>{b.options[1]});
    EXPECT_EQ(processor.unpairedPrimary.items(), std::vector<MetaObject*>{a.map});
}

TEST(CalibrationProcessorTest, AnAspectLimitsTheWalkToItsObjects)
{
    // Builds a new definition with each call, so the two calibrations do not share objects and a
    // pointer tells which side it belongs to.
    auto definition = [] {
        auto vdf = std::make_shared<Vdf>();
        vdf->setName("ASP");
        for (int i = 0; i < 3; ++i) {
            Option* o = vdf->createOption();
            o->setName(korr::String("opt") + korr::String(std::to_string(i)));
            o->setDataType(11);
            o->setAddress(0x10 + std::uint32_t(i), 1);
        }
        Region* region = vdf->createRegion();
        region->setRange(0, 0x100);
        region->setPresent(true);
        vdf->finishLoading();
        return vdf;
    };
    Calibration a(definition()), b(definition());
    CalibrationAspect aspect;
    aspect.createItem(std::int32_t(VdfObjectId::Option), "opt1");
    // Set on the primary alone, but the partners of the objects left out are skipped in the
    // reference as well, as the size of skippedReference shows.
    a.setAspect(&aspect);
    // The objects outside the aspect differ, and are skipped, not compared.
    const std::uint8_t other = 9;
    EcuDataRef first;
    first.address = 0x10;
    // Changes the byte of opt0 in the reference. opt0 is not in the aspect, so the change may show
    // up in the region but not among the object differences.
    b.writeBytes(first, &other, 0, 0);

    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    ASSERT_TRUE(comparer.compare(a, b, result));
    EXPECT_TRUE(result.differences.empty());
    EXPECT_EQ(comparer.pairedPrimary.items(), std::vector<MetaObject*>{a.vdf()->optionAt(1)});
    EXPECT_EQ(comparer.skippedPrimary.items(),
              (std::vector<MetaObject*>{a.vdf()->optionAt(0), a.vdf()->optionAt(2)}));
    EXPECT_EQ(comparer.skippedReference.size(), 2u);
    // The region still tells the calibrations apart.
    EXPECT_EQ(result.regionDifferences.size(), 1u);
}

TEST(CalibrationProcessorTest, AliasConflictAfterAnActionChangedThePrimary)
{
    Side a, b;
    // A third option over the same byte as the first.
    Option* alias = a.vdf.createOption();
    alias->setName("alias");
    alias->setDataType(11);
    alias->setAddress(0x10, 1);
    // Gives the third option a partner at the same index; without one it would not be handed to
    // the action.
    b.vdf.createOption()->setName("other");

    // With skipping on, a conflict is announced; with it off, the same change is counted but stays
    // silent.
    for (bool skipFlagged : {true, false}) {
        CalibrationProcessor processor;
        processor.skipFlagged = skipFlagged;
        std::vector<std::string> messages;
        processor.message.connect(
            [&](const korr::String& text) { messages.push_back(text.toStdString()); });
        VdfIndexMatcher matcher;
        CalibrationProcessor::Context context(processor, a.cal, b.cal, matcher);
        // Stands for a converting action that writes to the primary.
        ASSERT_TRUE(processor.process(
            context, [&](CalibrationProcessor::Context& c, MetaObject* p, MetaObject*) {
                // By now opt0, on the same byte, has been paired. A write for alias therefore
                // changes a value that was already dealt with, which is the conflict.
                if (p == alias)
                    c.primary->changed.emit({});
            }));
        // One emit happens during the walk, so a count other than 1 would mean a missed change or
        // a second connection.
        EXPECT_EQ(processor.changeCount, 1u);
        if (skipFlagged)
            EXPECT_EQ(messages, std::vector<std::string>{
                                    "Alias conflict: Option \"alias\" is aliased with Option "
                                    "\"opt0\", which had different conversion results."});
        else
            EXPECT_TRUE(messages.empty());
    }
    // The change counting ended with the run.
    a.cal.changed.emit({});
}

// Which objects a write makes aliased does not depend on the order of the
// objects in memory, nor on whether the partner was paired in this walk or
// an earlier one.
// The lists answer as a plain list does, whatever the order of the objects'
// addresses: added past either end of those before, inside, again, after a
// removal, or null.
TEST(CalibrationProcessorTest, ObjectListsAnswerAsAPlainList)
{
    Vdf vdf;
    std::vector<MetaObject*> objects;
    // Where the options land in memory is up to the allocator. The sorted copy made next lets the
    // steps below choose the order of the addresses.
    for (int i = 0; i < 40; ++i)
        objects.push_back(vdf.createOption());
    std::vector<MetaObject*> byAddress = objects;
    // std::less orders unrelated pointers reliably, which the plain < operator does not promise.
    std::sort(byAddress.begin(), byAddress.end(), std::less<MetaObject*>());
    CalibrationProcessor::ObjectList list;
    std::vector<MetaObject*> model;
    // The model is a plain vector with a linear search: an object is added at the end unless it is
    // already there. The list under test gets the same calls and must agree after each step.
    auto add = [&](MetaObject* o) {
        list.add(o);
        if (std::find(model.begin(), model.end(), o) == model.end())
            model.push_back(o);
    };
    auto remove = [&](MetaObject* o) {
        list.remove(o);
        std::erase(model, o);
    };
    // Compares the order of the items and then the membership of all forty objects and of null, so
    // a wrong "yes" is caught as well as a wrong "no".
    auto check = [&](const char* step) {
        EXPECT_EQ(list.items(), model) << step;
        for (MetaObject* o : objects)
            EXPECT_EQ(list.contains(o), std::find(model.begin(), model.end(), o) != model.end())
                << step;
        EXPECT_EQ(list.contains(nullptr),
                  std::find(model.begin(), model.end(), nullptr) != model.end())
            << step;
    };
    // Ascending, then descending, then the middle, each twice.
    for (int i = 10; i < 20; ++i)
        add(byAddress[std::size_t(i)]);
    for (int i = 9; i >= 0; --i)
        add(byAddress[std::size_t(i)]);
    check("both ends");
    for (int i = 39; i >= 30; --i)
        add(byAddress[std::size_t(i)]);
    // Falls in the gap between the blocks 0 to 19 and 30 to 39. The next call repeats an object
    // that is present and must not move it.
    add(byAddress[25]);
    add(byAddress[12]);
    add(nullptr);
    check("inside and again");
    remove(byAddress[25]);
    remove(byAddress[0]);
    // This object was never added, so removing it has to leave the list as it is.
    remove(byAddress[26]);
    remove(nullptr);
    check("removed");
    add(byAddress[25]);
    // Meets byAddress[25], added again just before, so the loop adds nine new objects and leaves
    // that one in its place.
    for (int i = 20; i < 30; ++i)
        add(byAddress[std::size_t(i)]);
    list.reserve(200);
    // Was removed earlier, so it returns at the end of the list and not at its old place.
    add(byAddress[0]);
    check("added after removal and reserve");
    list = {};
    model.clear();
    check("emptied");
    // Shows that clearing also reset whatever the list uses for its lookups, not the visible items
    // alone.
    add(byAddress[5]);
    check("one");
}

TEST(CalibrationProcessorTest, AliasConflictsInAnyAddressOrderAndAcrossRuns)
{
    struct Case
    {
        const char* what;
        // An option conflicts with those paired before it at the same address. In "ascending", x1
        // is the first at 0x12 and reports nothing, while x2 names x1. In "mixed", x2 at 0x11
        // meets two earlier options and names opt1 and then x0, the order in which they were
        // paired.
        std::vector<std::uint32_t> addresses; // of the options after opt0, opt1
        bool pairFirstBefore;                 // opt0 paired by an earlier run
        std::vector<std::string> aliasedWith; // per writing option, in order
    };
    // opt0 and opt1 stand at 0x10 and 0x11; the walk writes only for the
    // options x0, x1, ... that follow them.
    const Case cases[] = {
        {"ascending", {0x11, 0x12, 0x12}, false, {"x0: opt1", "x2: x1"}},
        {"descending", {0x0F, 0x0E, 0x10}, false, {"x2: opt0"}},
        {"mixed", {0x11, 0x0F, 0x11}, false, {"x0: opt1", "x2: opt1", "x2: x0"}},
        {"paired before", {0x10}, true, {"x0: opt0"}},
        {"paired before, out of order", {0x05, 0x10}, true, {"x1: opt0"}},
    };
    for (const Case& c : cases) {
        Side a, b;
        std::vector<Option*> written;
        for (std::size_t i = 0; i < c.addresses.size(); ++i) {
            Option* o = a.vdf.createOption();
            o->setName(korr::String("x") + korr::String(std::to_string(i)));
            o->setDataType(11);
            o->setAddress(c.addresses[i], 1);
            written.push_back(o);
            // Matching goes by index, so each added primary option needs a reference option in the
            // same place.
            b.vdf.createOption()->setName(korr::String("y") + korr::String(std::to_string(i)));
        }
        CalibrationProcessor processor;
        // Stands for the earlier run: opt0 is then not handed out in this walk, yet it must still
        // be found as an alias partner.
        if (c.pairFirstBefore)
            processor.pairedPrimary.add(a.options[0]);
        std::vector<std::string> found;
        processor.message.connect([&](const korr::String& text) {
            const std::string t = text.toStdString();
            // "Alias conflict: Option "A" is aliased with Option "B", ..."
            auto quoted = [&t](std::size_t from, std::size_t& end) {
                const std::size_t open = t.find('"', from);
                end = t.find('"', open + 1);
                return t.substr(open + 1, end - open - 1);
            };
            std::size_t end = 0;
            const std::string first = quoted(0, end);
            const std::string second = quoted(end + 1, end);
            found.push_back(first + ": " + second);
        });
        VdfIndexMatcher matcher;
        CalibrationProcessor::Context context(processor, a.cal, b.cal, matcher);
        // The change is announced for the added options alone, so opt0 and opt1 can be named as
        // partners but do not report conflicts themselves.
        processor.process(context,
                          [&](CalibrationProcessor::Context& ctx, MetaObject* p, MetaObject*) {
                              for (Option* o : written)
                                  if (p == o)
                                      ctx.primary->changed.emit({});
                          });
        EXPECT_EQ(found, c.aliasedWith) << c.what;
    }
}

// An action may change the lists itself (another walk of the same
// processor, say): the walk goes on from what the lists then hold.
TEST(CalibrationProcessorTest, ListsChangedDuringTheWalkAreHonoured)
{
    Side a, b;
    CalibrationProcessor processor;
    VdfIndexMatcher matcher;
    CalibrationProcessor::Context context(processor, a.cal, b.cal, matcher);
    std::vector<MetaObject*> handled;
    processor.process(context, [&](CalibrationProcessor::Context&, MetaObject* p, MetaObject*) {
        handled.push_back(p);
        // The first pair's action lists both sides of the second pair, so the walk must look at
        // the lists again before each step and not work from a copy made at the start.
        if (p == a.options[0]) {
            processor.pairedPrimary.add(a.options[1]);
            processor.skippedReference.add(b.options[1]);
        }
    });
    EXPECT_EQ(handled, (std::vector<MetaObject*>{a.options[0], a.table, a.map}));
    // options[1] comes before options[0] because the walk lists a pair after its action has
    // returned, while the action itself added options[1].
    EXPECT_EQ(processor.pairedPrimary.items(),
              (std::vector<MetaObject*>{a.options[1], a.options[0], a.table, a.map}));
    // The second reference option was never handed out, but being listed as skipped it is not left
    // over.
    EXPECT_TRUE(processor.unpairedReference.empty());
    EXPECT_EQ(processor.skippedReference.items(), std::vector<MetaObject*>{b.options[1]});
}

TEST(CalibrationProcessorTest, NamesAndScalarsAreStableDuringTheWalk)
{
    Side a, b;
    a.vdf.setDynamicNamesEnabled(true);
    CalibrationProcessor processor;
    VdfIndexMatcher matcher;
    CalibrationProcessor::Context context(processor, a.cal, b.cal, matcher);
    std::vector<int> seen;
    processor.process(context, [&](CalibrationProcessor::Context& c, MetaObject*, MetaObject*) {
        // Packs three switches into one number: 1 for the primary's dynamic names, 2 for its user
        // scalars and 4 for those of the reference. 0 means that all three are off while the
        // action runs.
        seen.push_back(int(c.primaryVdf->dynamicNamesEnabled()) +
                       2 * int(c.primaryVdf->userScalarsActive()) +
                       4 * int(c.referenceVdf->userScalarsActive()));
    });
    // One entry for each of the four pairs, so the switches are off through the whole walk and not
    // just at its start.
    EXPECT_EQ(seen, std::vector<int>(4, 0));
    // Dynamic names were turned on before the walk, and the walk has to put that setting back.
    EXPECT_TRUE(a.vdf.dynamicNamesEnabled());
    EXPECT_TRUE(a.vdf.userScalarsActive());
    EXPECT_TRUE(b.vdf.userScalarsActive());

    // An action that throws leaves both switched back on, and the change
    // counting ended.
    {
        // The inner block destroys this processor before the last emit of the test. A connection
        // left behind by the exception would then call into an object that no longer exists.
        CalibrationProcessor throwing;
        CalibrationProcessor::Context c(throwing, a.cal, b.cal, matcher);
        // Throws at the first pair, in the middle of the walk, so the restoring has to happen
        // while the exception passes through.
        EXPECT_THROW(throwing.process(c, [](auto&, MetaObject*, MetaObject*) { throw 1; }), int);
    }
    EXPECT_TRUE(a.vdf.dynamicNamesEnabled());
    EXPECT_TRUE(a.vdf.userScalarsActive());
    EXPECT_TRUE(b.vdf.userScalarsActive());
    a.cal.changed.emit({});
}

} // namespace
} // namespace vellora
