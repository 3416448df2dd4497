// Value access by site list, writes that carry write flags, and the
// position of an axis's input channel.
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Axis.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/PinNames.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/values/Dimensions.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace object_sites_test {

using namespace vellora;
using vellora::test::MemoryCalibration;

// Builds a site list whose count is the number of positions given. There is no bounds check, so
// the list must fit the index array; the longest one passed here has three positions.
SiteIndex sites(std::initializer_list<std::uint32_t> list)
{
    SiteIndex s;
    for (std::uint32_t v : list)
        s.index[std::size_t(s.count++)] = v;
    return s;
}

// Some classes hide these names with their own; scripts reach them as here.
MetaObject& meta(MetaObject* object)
{
    return *object;
}

// A small definition over 0x1000 bytes: rpm at 0x10 in two bytes, an option at 0x20, a table of
// four sites at 0x100 and a 3 by 4 map at 0x200. The calibration takes the address of vdf, so vdf
// is declared first. The pointers refer to objects created through vdf.
struct Fixture
{
    Vdf vdf;
    MemoryCalibration cal{0, 0x1000, &vdf};
    Parameter* rpm = nullptr;
    Option* option = nullptr;
    Table* table = nullptr;
    Map* map = nullptr;

    Fixture()
    {
        vdf.attachCalibration(&cal);
        rpm = vdf.createParameter();
        rpm->setName("rpm");
        rpm->setDataType(7); // u16
        rpm->setAddress(0x10, 2);
        option = vdf.createOption();
        option->setName("opt");
        option->setDataType(11);
        option->setAddress(0x20, 1);
        table = vdf.createTable();
        table->setName("tab");
        table->setDataType(11);
        table->setAddress(0x100, 1);
        table->xAxis().setExplicitValues(
            {Var::ofDouble(0), Var::ofDouble(10), Var::ofDouble(20), Var::ofDouble(30)});
        // The axis names its channel by index, so rpm has to be created before the table is set
        // up.
        table->xAxis().setChannelIndex(rpm->vdfIndex());
        map = vdf.createMap();
        map->setName("map");
        map->setDataType(11);
        map->setAddress(0x200, 1);
        map->axisObject(0).setCount(3);
        map->axisObject(1).setCount(4);
        // Map element n holds 10 n and table element n holds 100 + 10 n, so a value tells which
        // element was read.
        for (int i = 0; i < 12; ++i)
            cal.poke(0x200 + i, {std::uint8_t(i * 10)});
        for (int i = 0; i < 4; ++i)
            cal.poke(0x100 + i, {std::uint8_t(100 + i * 10)});
    }
    // The low byte goes first: 500 is 0x01F4 and is stored as F4 01.
    void setRpm(std::uint16_t v) { cal.poke(0x10, {std::uint8_t(v), std::uint8_t(v >> 8)}); }
};

TEST(ObjectSitesTest, SiteListsSelectElements)
{
    Fixture f;
    struct Case
    {
        MetaObject* object;
        SiteIndex sites;
        int element;
    };
    // Map position (i, j) is element 4 i + j, so (1, 3) gives 7. One position past its axis
    // selects the last element of the whole object whatever the others are: (9, 0) gives 11, not
    // 8. An empty list gives element 0.
    const Case cases[] = {
        {f.map, sites({}), 0},        {f.map, sites({1, 3}), 7},
        {f.map, sites({9, 0}), 11}, // past its axis: the last site
        {f.table, sites({2}), 2},     {f.table, sites({70}), 3},
        {f.option, sites({7, 7}), 0}, // no axes: the only site
        {f.option, sites({}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->name().utf8_str().data());
        EXPECT_EQ(c.object->siteElement(c.sites), c.element);
    }
    // An empty list is accepted, but one with too few or too many positions for the map's two axes
    // must throw.
    for (const SiteIndex& wrong : {sites({2}), sites({1, 2, 3})}) {
        try {
            f.map->readRaw(wrong);
            // Reached only when readRaw returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const korr::Exception& e) {
            EXPECT_EQ(e.message(), "Dimensions::toOffset axis count mismatch");
        }
    }
    // Position 3 exists in the table; the two extra positions are what make the call throw.
    EXPECT_THROW(f.table->readScaled(sites({3, 9, 9})), korr::Exception);
    EXPECT_EQ(f.map->readRaw(sites({1, 3})).toDouble(), 70.0);
}

// The element of a site list as worked out through position and size
// vectors and Dimensions, which the stack arrays of siteElement replace.
int referenceSiteElement(const MetaObject& object, const SiteIndex& sites)
{
    const int axes = object.axisCount();
    // Decided before the positions are counted, so an object without axes accepts a list of any
    // length.
    if (axes <= 0 || sites.count <= 0)
        return 0;
    // At most three positions are used, so a longer count is treated as three before it is
    // compared with the number of axes.
    const std::size_t count = std::size_t(std::min(sites.count, 3));
    std::vector<std::uint32_t> positions(sites.index.begin(), sites.index.begin() + count);
    // Called only for its exception. The shape has one entry per axis and the list has another
    // length, so toOffset refuses it with the message checked in the test above.
    if (int(count) != axes)
        Dimensions(std::vector<std::uint32_t>(std::size_t(std::min(axes, 3)), 1u))
            .toOffset(positions, 1);
    // An EcuObject works out the offset itself; the steps below serve other objects. The cast is
    // there because the object is const here.
    if (const EcuObject* ecuObject = const_cast<MetaObject&>(object).asEcuObject())
        return ecuObject->siteOffset(positions);
    std::vector<std::uint32_t> sizes;
    for (int i = 0; i < axes; ++i) {
        const MetaObject* a = object.axis(i);
        // A missing axis or a negative count becomes size 0, which puts any position on it past
        // the end.
        sizes.push_back(std::uint32_t(a ? std::max(a->siteCount(), 0) : 0));
    }
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (positions[i] >= sizes[i])
            return std::max(object.siteCount() - 1, 0);
    const std::uint64_t offset = Dimensions(sizes).toOffset(positions, 1);
    // The offset is limited to the largest 32-bit signed value before it is narrowed to int.
    return int(std::min<std::uint64_t>(offset, 0x7FFFFFFF));
}

// Random shapes (empty axes among them) and site lists of every length, with
// positions inside, on and past the ends of their axes: the same element,
// or the same refusal, as the reference above.
TEST(ObjectSitesTest, SiteElementsMatchTheVectorReference)
{
    Fixture f;
    LogMap* logMap = f.vdf.createLogMap();
    logMap->setBaseMap(f.map);
    // The fixed seed gives the same shapes and lists on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Turns a result or an exception message into text, so that one comparison covers both the
    // element and the refusal.
    const auto outcome = [](auto&& element) -> std::string {
        try {
            return std::to_string(element());
        } catch (const korr::Exception& e) {
            return e.message().utf8_str().data();
        }
    };
    for (int shape = 0; shape < 40; ++shape) {
        f.map->axisObject(0).setCount(std::int32_t(random() % 6));
        f.map->axisObject(1).setCount(std::int32_t(random() % 6));
        f.table->xAxis().setCount(std::int32_t(random() % 6));
        const std::pair<const char*, MetaObject*> objects[] = {{"map", f.map},
                                                               {"table", f.table},
                                                               {"option", f.option},
                                                               {"target", &logMap->target()}};
        for (const auto& entry : objects) {
            SCOPED_TRACE(entry.first);
            MetaObject* object = entry.second;
            for (int n = 0; n < 30; ++n) {
                SiteIndex s;
                // The count runs from 0 to 4, one more than the three positions used, so overlong
                // lists have to agree as well.
                s.count = std::int32_t(random() % 5);
                // Entries beyond the count are filled too, so code that reads past the count would
                // be likely to show a different element.
                for (std::uint32_t& i : s.index)
                    i = random() % 8;
                SCOPED_TRACE(testing::Message() << s.count << ": " << s.index[0] << ", "
                                                << s.index[1] << ", " << s.index[2]);
                EXPECT_EQ(outcome([&] { return object->siteElement(s); }),
                          outcome([&] { return referenceSiteElement(*object, s); }));
            }
        }
    }
}

TEST(ObjectSitesTest, WritesStoreTheirFlagsAndNoHolderGivesNothing)
{
    Fixture f;
    // Site (2, 1) is element 2 x 4 + 1 = 9, hence address 0x209. The last argument is stored as
    // the state of the byte.
    EXPECT_TRUE(f.map->writeRaw(Var::ofDouble(55), sites({2, 1}), 2));
    EXPECT_EQ(f.cal.byteAt(0x209), 55);
    EXPECT_EQ(f.cal.stateAt(0x209), 2);
    EXPECT_TRUE(f.option->writeScaled(Var::ofDouble(9), sites({}), 2));
    EXPECT_EQ(f.cal.byteAt(0x20), 9);
    EXPECT_EQ(f.cal.lastState, 2);
    EXPECT_TRUE(f.option->writeText("12", sites({}), 2));
    EXPECT_EQ(f.cal.byteAt(0x20), 12);
    // Text that is not a number is refused, and the 12 written before stays in place.
    EXPECT_FALSE(f.option->writeText("zz", sites({}), 2));
    EXPECT_EQ(f.cal.byteAt(0x20), 12);
    EXPECT_EQ(f.option->valueText(sites({})), "12");

    // Without a calibration a read gives an undefined value and a write returns false; neither
    // throws.
    f.vdf.attachCalibration(nullptr);
    EXPECT_TRUE(f.option->readRaw(sites({})).isUndefined());
    EXPECT_FALSE(f.option->writeRaw(Var::ofDouble(1), sites({}), 2));
    // Fixed scaling converts without a calibration.
    f.option->setScale(Var::ofDouble(0.5));
    // The scale is a factor on the raw value: 8 x 0.5 = 4, and back 4 / 0.5 = 8.
    EXPECT_DOUBLE_EQ(meta(f.option).rawToScaled(Var::ofDouble(8), sites({})).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(meta(f.option).scaledToRaw(Var::ofDouble(4), sites({})).toDouble(), 8.0);
}

// An element write is worked out before anything is written: the ranges and
// bytes it stores, read from the calibration only where other bits share the
// bytes or an axis takes its values from elsewhere.
TEST(ObjectSitesTest, ElementsEncodeTheirBytesWithoutWriting)
{
    Fixture f;
    Option* nibble = f.vdf.createOption();
    nibble->setName("nibble");
    nibble->setDataType(11);
    nibble->setAddress(0x40, 1);
    nibble->setMask(0x0F);
    // The mask covers the low four bits. Writing 3 must keep the high half of 0xA5, so the encoded
    // byte is 0xA3, which is why this case needs the stored byte.
    f.cal.poke(0x40, {0xA5});
    Option* start = f.vdf.createOption();
    start->setName("start");
    start->setDataType(11);
    start->setAddress(0x50, 1);
    Option* step = f.vdf.createOption();
    step->setName("step");
    step->setDataType(11);
    step->setAddress(0x51, 1);
    Table* computed = f.vdf.createTable();
    Axis& options = computed->xAxis();
    options.setKind(Axis::kCodeOptions);
    options.setCount(4);
    // The axis refers to its options by their position among the definition's value objects, so
    // the loop finds each index by comparing pointers.
    for (int i = 0; i < f.vdf.valueObjectCount(); ++i) {
        if (f.vdf.valueObjectAt(i) == start)
            options.setStartOptionIndex(i);
        if (f.vdf.valueObjectAt(i) == step)
            options.setStepOptionIndex(i);
    }
    Table* indirect = f.vdf.createTable();
    indirect->xAxis().setKind(Axis::kCodeIndirect);
    indirect->xAxis().setCount(4);
    // For this kind of axis the channel index names the table that holds its values, as the
    // indirectTable() check below confirms.
    indirect->xAxis().setChannelIndex(f.table->vdfIndex());
    Table* fixed = f.vdf.createTable();
    fixed->xAxis().setCount(4);
    // It is given no address, so there is no range to which a write could go.
    Parameter* nowhere = f.vdf.createParameter();
    nowhere->setName("nowhere");
    LogMap* logMap = f.vdf.createLogMap();
    // These links must resolve before the cases use them; otherwise the expected addresses below
    // would mean nothing.
    ASSERT_EQ(options.startOption(), start);
    ASSERT_EQ(indirect->xAxis().indirectTable(), f.table);

    using Kind = EncodedWrite::Kind;
    struct Case
    {
        const char* name;
        MetaObject* object;
        Var raw;
        int element;
        Kind kind;
        EcuDataRef range;
        std::vector<std::uint8_t> bytes;
    };
    // On the options axis element 0 goes to the start option at 0x50, while element 2 goes to the
    // step option at 0x51 as the raw 5 itself, not divided by the position. Element 2 of the
    // indirect axis lands in the other table's data, 0x100 + 2 = 0x102.
    const Case cases[] = {
        {"u16", f.rpm, Var::ofDouble(0x1234), 0, Kind::Ranges, {0x10, 2, 0}, {0x34, 0x12}},
        {"map cell", f.map, Var::ofDouble(55), 9, Kind::Ranges, {0x209, 1, 0}, {55}},
        {"masked field", nibble, Var::ofDouble(3), 0, Kind::Ranges, {0x40, 1, 0}, {0xA3}},
        {"start option", &options, Var::ofDouble(7), 0, Kind::Ranges, {0x50, 1, 0}, {7}},
        {"step option", &options, Var::ofDouble(5), 2, Kind::Ranges, {0x51, 1, 0}, {5}},
        {"indirect table",
         &indirect->xAxis(),
         Var::ofDouble(42),
         2,
         Kind::Ranges,
         {0x102, 1, 0},
         {42}},
        {"fixed axis", &fixed->xAxis(), Var::ofDouble(1), 1, Kind::Refused, {}, {}},
        {"no address", nowhere, Var::ofDouble(1), 0, Kind::Refused, {}, {}},
        {"undefined", f.rpm, Var(), 0, Kind::Refused, {}, {}},
        {"log-map cell", logMap, Var::ofDouble(1), 0, Kind::ThroughObject, {}, {}},
    };
    // The change counter and the byte at 0x102 are taken before the loop. Both must be the same
    // after it, which shows that encoding wrote nothing.
    const std::uint32_t count = f.cal.changeCount();
    const std::uint8_t before = f.cal.byteAt(0x102);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodedWrite encoded = c.object->encodeElement(c.raw, c.element);
        EXPECT_EQ(encoded.kind, c.kind);
        // A refused write and one that must go through the object both carry no ranges, so there
        // is nothing for a caller to store directly.
        if (c.kind != Kind::Ranges) {
            EXPECT_TRUE(encoded.ranges.empty());
            continue;
        }
        ASSERT_EQ(encoded.ranges.size(), 1u);
        EXPECT_EQ(encoded.ranges[0].range, c.range);
        EXPECT_EQ(encoded.ranges[0].bytes, c.bytes);
    }
    EXPECT_EQ(f.cal.changeCount(), count);
    EXPECT_EQ(f.cal.byteAt(0x40), 0xA5);
    EXPECT_EQ(f.cal.byteAt(0x102), before);

    // The holder's element write stores what was encoded, with its flags.
    SiteIndex third;
    // One position with value 2, the same element as in the indirect and step rows above.
    third.count = 1;
    third.index[0] = 2;
    EXPECT_TRUE(indirect->xAxis().writeRaw(Var::ofDouble(42), third, 3));
    EXPECT_EQ(f.cal.byteAt(0x102), 42);
    EXPECT_EQ(f.cal.stateAt(0x102), 3);
    EXPECT_TRUE(options.writeRaw(Var::ofDouble(5), third, 3));
    EXPECT_EQ(f.cal.byteAt(0x51), 5);
}

// Pin names "S0", "S1", ... for switch inputs.
struct SwitchPinNames : PinNames
{
    korr::String textOf(std::int32_t id) const override
    {
        return korr::String("S" + std::to_string(id));
    }
    // Gives 0 for text that does not start with S or has nothing after it. What follows the S must
    // begin with a number, because std::stoi throws otherwise.
    std::int32_t idOf(const korr::String& text) const override
    {
        const std::string utf8 = text.toUtf8();
        return utf8.size() > 1 && utf8[0] == 'S' ? std::stoi(utf8.substr(1)) : 0;
    }
};

PinNames& switchPinNames(ICalibration&, PinKind)
{
    // The names are static because the caller receives a reference that outlives this call. Both
    // arguments are ignored, so the answer is the same for any calibration and pin kind.
    static SwitchPinNames names;
    return names;
}

// The value conversions of a flagged write see the holding calibration
// itself (its pin names and other attachments), not a stand-in for it.
TEST(ObjectSitesTest, FlaggedWritesConvertWithTheHoldingCalibration)
{
    Fixture f;
    Option* pin = f.vdf.createOption();
    pin->setName("pin");
    pin->setDataType(11);
    pin->setAddress(0x30, 1);
    pin->setAttribute("swt_in", "1");
    f.vdf.objectsChanged();
    // The lookup is attached to this one calibration. A conversion done with another one would not
    // find it, and "S9" could not become 9.
    f.cal.attachment<PinNameSource>().lookup = &switchPinNames;

    EXPECT_TRUE(pin->writeText("S9", sites({}), 2));
    EXPECT_EQ(f.cal.byteAt(0x30), 9);
    EXPECT_EQ(f.cal.stateAt(0x30), 2);
    EXPECT_EQ(pin->valueText(sites({})), "S9");
    // A scaled write takes the number itself, so no pin name is involved: 4 is stored as 4.
    EXPECT_TRUE(pin->writeScaled(Var::ofDouble(4), sites({}), 2));
    EXPECT_EQ(f.cal.byteAt(0x30), 4);
}

TEST(ObjectSitesTest, AxisPositionFollowsTheChannel)
{
    Fixture f;
    // The table's one axis follows rpm. An axis index that the object does not have gives null,
    // both for the table's second axis and for the option.
    ASSERT_EQ(meta(f.table).axisChannel(0), f.rpm);
    EXPECT_EQ(meta(f.table).axisChannel(1), nullptr);
    EXPECT_EQ(meta(f.option).axisChannel(0), nullptr);
    EXPECT_EQ(f.map->axisPosition(0), 0.0); // no channel
    struct Case
    {
        std::uint16_t rpm;
        // The expected position; the mirrored rows further down use the same field for descending
        // breakpoints.
        double ascending;
    };
    // A position is the site below the value plus the fraction towards the next: 25 lies halfway
    // between 20 at site 2 and 30 at site 3, so 2.5. Values past the last breakpoint stay at 3.
    const Case cases[] = {{0, 0.0}, {5, 0.5}, {25, 2.5}, {30, 3.0}, {500, 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        f.setRpm(c.rpm);
        EXPECT_DOUBLE_EQ(f.table->axisPosition(0), c.ascending);
    }
    f.setRpm(500);
    // Position 3 is the last site and holds 130. At 25 rpm the position 2.5 falls between 120 and
    // 130, which gives 125.
    EXPECT_DOUBLE_EQ(f.table->interpolate1(f.table->axisPosition(0)).toDouble(), 130.0);
    f.setRpm(25);
    EXPECT_DOUBLE_EQ(f.table->interpolate1(f.table->axisPosition(0)).toDouble(), 125.0);

    // Descending breakpoints mirror the positions.
    f.table->xAxis().setExplicitValues(
        {Var::ofDouble(30), Var::ofDouble(20), Var::ofDouble(10), Var::ofDouble(0)});
    // With 30 at site 0 and 20 at site 1, 29 lies a tenth of the way along, so 0.1. A value above
    // the first breakpoint stays at 0, and 0 rpm reaches the last site, 3.
    const Case mirrored[] = {{500, 0.0}, {29, 0.1}, {5, 2.5}, {0, 3.0}};
    for (const Case& c : mirrored) {
        SCOPED_TRACE(c.rpm);
        f.setRpm(c.rpm);
        // Fractions such as 0.1 have no exact binary form, so a small tolerance is allowed.
        EXPECT_NEAR(f.table->axisPosition(0), c.ascending, 1e-12);
    }
}

TEST(ObjectSitesTest, BilinearInterpolationOfAMap)
{
    Fixture f;
    // Site (i, j) holds (4 i + j) x 10.
    EXPECT_DOUBLE_EQ(f.map->interpolate2(1.0, 3.0).toDouble(), 70.0);
    // The middle of the first four cells is their mean: (0 + 10 + 40 + 50) / 4 = 25.
    EXPECT_DOUBLE_EQ(f.map->interpolate2(0.5, 0.5).toDouble(), 25.0);
    // The last corner has no neighbours beyond it and must still give its own value, element 11.
    EXPECT_DOUBLE_EQ(f.map->interpolate2(2.0, 3.0).toDouble(), 110.0);
}

// The value interface: kind 0 reads the real value, a write kind is the
// state the site carries afterwards; sites outside the object, unknown kinds
// and objects that hold no values are refused rather than guessed at.
TEST(ObjectSitesTest, ValueInterfaceReadsAndWritesOnlyTheObjectsOwnSites)
{
    Fixture f;
    EXPECT_EQ(f.map->siteValue(sites({1, 3}), MetaObject::RealValue).toDouble(), 70.0);
    EXPECT_EQ(f.option->siteValue(sites({}), MetaObject::RealValue).toDouble(), 0.0);
    struct Read
    {
        MetaObject* object;
        SiteIndex sites;
        int kind;
    };
    // Unlike siteElement, this interface does not move a position past its axis to the last site,
    // and the count must match the axes exactly. The option has none, so it takes only an empty
    // list and refuses even position 0.
    const Read undefinedReads[] = {
        {f.map, sites({1, 3}), 1}, {f.map, sites({3, 0}), 0},       {f.map, sites({0, 4}), 0},
        {f.map, sites({1}), 0},    {f.map, sites({1, 1, 1}), 0},    {f.option, sites({0}), 0},
        {f.table, sites({4}), 0},  {f.map->axis(0), sites({0}), 0}, // an axis: the base
    };
    for (const Read& r : undefinedReads) {
        SCOPED_TRACE(r.object->name().utf8_str().data());
        EXPECT_TRUE(r.object->siteValue(r.sites, r.kind).isUndefined());
    }

    struct Write
    {
        MetaObject* object;
        double value;
        SiteIndex sites;
        int kind;
        bool accepted;
        std::uint32_t address;
        std::uint8_t byte;
    };
    // The rows run in order on one fixture, so 0x209 holds 55 and then 56. 300 is limited to 255
    // in its one-byte cell. Refused rows give the byte that was already there, such as 110 at
    // element 11.
    const Write writes[] = {
        {f.map, 55, sites({2, 1}), MetaObject::ChangedValue, true, 0x209, 55},
        {f.map, 56, sites({2, 1}), MetaObject::CalculatedValue, true, 0x209, 56},
        {f.table, 300, sites({3}), MetaObject::CalculatedValue, true, 0x103, 255},
        {f.option, 9, sites({}), MetaObject::ChangedValue, true, 0x20, 9},
        {f.map, 1, sites({3, 1}), MetaObject::ChangedValue, false, 0x20B, 110},
        {f.map, 1, sites({2}), MetaObject::ChangedValue, false, 0x208, 80},
        {f.map, 1, sites({0, 0}), 6, false, 0x200, 0},
        {f.map, 1, sites({0, 0}), -1, false, 0x200, 0},
        {f.map->axis(0), 1, sites({0}), MetaObject::ChangedValue, false, 0x200, 0},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.value);
        // Clearing the state first makes the check after the write meaningful: an accepted write
        // leaves its kind there and a refused one leaves 0.
        f.cal.setState(w.address, 0);
        EXPECT_EQ(w.object->setSiteValue(Var::ofDouble(w.value), w.sites, w.kind), w.accepted);
        EXPECT_EQ(f.cal.byteAt(w.address), w.byte);
        EXPECT_EQ(f.cal.stateAt(w.address), w.accepted ? w.kind : 0);
    }
    EXPECT_FALSE(f.option->setSiteValue(Var(), sites({}), MetaObject::ChangedValue));
    // The option accepted the same kind of write in the table above; with the read-only flag it
    // refuses, and the 9 stays.
    f.option->setFlag(EcuObject::kReadOnly, true);
    EXPECT_FALSE(f.option->setSiteValue(Var::ofDouble(1), sites({}), MetaObject::ChangedValue));
    EXPECT_EQ(f.cal.byteAt(0x20), 9);

    // Site (1, 3) exists and was readable before, so the refusals below come from the missing
    // calibration alone.
    f.vdf.attachCalibration(nullptr);
    EXPECT_TRUE(f.map->siteValue(sites({1, 3}), MetaObject::RealValue).isUndefined());
    EXPECT_FALSE(f.map->setSiteValue(Var::ofDouble(1), sites({1, 3}), MetaObject::ChangedValue));
}

} // namespace object_sites_test
