/*
 * Checks how objects of two ECU definitions are paired, and how calibration data is then converted
 * or compared across them. Each side is usually a small definition on memory of its own, filled
 * with known bytes, whose results are read back as bytes and messages. Matchers decide which
 * objects belong together, pair functions handle one such couple, and the comparer and converter
 * run whole passes and sort objects into lists for each side. In conversion calls the destination
 * stands before the source, and the destination is the one written.
 */
#include "ecu/calibration/CalibrationConverter.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationProcessor.h"
#include "ecu/calibration/SiteConverters.h"
#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Region.h"

#include "core/foundation/base/Exception.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Enumeration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/SecurityChar.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vellora {
namespace {

using test::MemoryCalibration;

// A definition of byte-wide objects on a calibration in memory.
struct Def
{
    // Conversion tests give the two sides the versions 2 and 1. Tests that want both sides to
    // count as the same build set an identity with ForceMatch on each of them as well.
    explicit Def(const char* version = "1")
    {
        vdf.setName("CNV");
        vdf.setVersion(version);
        vdf.attachCalibration(&cal);
    }
    // Gives an object what all of them share here: a name, an address and one unsigned byte per
    // cell. A scale of 1.0 is not set at all, so the object keeps its unscaled state. Tests that
    // need wider values change the raw type and the address size afterwards.
    template <class T>
    T* place(T* object, const char* name, std::uint32_t address, double scale)
    {
        object->setName(name);
        object->setDataType(11);
        object->setRawType(VarType::UInt8);
        object->setAddress(address, 1);
        if (scale != 1.0)
            object->setScale(Var::ofDouble(scale));
        return object;
    }
    Option* option(const char* name, std::uint32_t address, double scale = 1.0)
    {
        return place(vdf.createOption(), name, address, scale);
    }
    // Channels are numbered in the order they are created when no other value object comes between
    // them; the axes of the map test refer to them by that index.
    Parameter* channel(const char* name, std::uint32_t address)
    {
        return place(vdf.createParameter(), name, address, 1.0);
    }
    // One count on the x axis makes the table's length. Zero is allowed and gives a table without
    // sites.
    Table* table(const char* name, std::uint32_t address, int sites, double scale = 1.0)
    {
        Table* t = place(vdf.createTable(), name, address, scale);
        t->xAxis().setCount(sites);
        return t;
    }
    // Axis 0 is the outer one in memory: a 2 x 3 map holds the three cells of its first row, then
    // those of its second.
    Map* map(const char* name, std::uint32_t address, int xs, int ys, double scale = 1.0)
    {
        Map* m = place(vdf.createMap(), name, address, scale);
        m->axisObject(0).setCount(xs);
        m->axisObject(1).setCount(ys);
        return m;
    }
    void fill(std::uint32_t address, std::vector<std::uint8_t> bytes) { cal.poke(address, bytes); }
    std::vector<std::uint8_t> bytes(std::uint32_t address, std::size_t n) const
    {
        return cal.peek(address, n);
    }

    // The definition has to be declared before the memory calibration, which takes its address
    // when it is constructed. The constructor then links the other way. As each holds a pointer to
    // the other, a Def must stay where it was made and not be copied.
    Vdf vdf;
    MemoryCalibration cal{0, 0x10000, &vdf};
};

// Collects the messages of a processor.
struct Messages
{
    // The slot keeps a pointer to this object, so it must not move while connected. The connection
    // is declared after the texts and is thus constructed after them and destroyed before them.
    explicit Messages(CalibrationProcessor& processor)
        : connection(processor.message.connect(
              [this](const korr::String& text) { texts.push_back(text.utf8_str().data()); }))
    {}
    bool any(const std::string& part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> texts;
    korr::SignalConnectionTemporary connection;
};

// Keeps the order of the list, so expectations on these names also check the order in which a pass
// recorded the objects.
std::vector<std::string> namesOf(const CalibrationProcessor::ObjectList& list)
{
    std::vector<std::string> out;
    for (MetaObject* object : list.items())
        out.push_back(object->name().utf8_str().data());
    return out;
}

// ---- Matchers ----

TEST(VdfItemMatcherTest, NameRules)
{
    struct Case
    {
        const char* item;
        std::vector<const char*> itemAlternatives;
        const char* candidate;
        std::vector<const char*> candidateAlternatives;
        bool matches;
    };
    // "Fuel Mains" differs in length and "Fuel Maim" only in its last letter, so neither a
    // matching start nor an equal length is enough. An alternative name counts when it equals the
    // other side's main name, whichever side it belongs to.
    const Case cases[] = {
        {"Fuel Main", {}, "fuel MAIN", {}, true},
        {"Fuel Main", {}, "Fuel Mains", {}, false},
        {"Fuel Main", {}, "Fuel Maim", {}, false},
        {"Fuel Main", {}, "Fuel Maim", {"fuel main"}, true},
        {"Fuel Maim", {"FUEL MAIN"}, "Fuel Main", {}, true},
        // Alternative names are never compared with each other.
        {"A", {"shared"}, "B", {"shared"}, false},
    };
    for (const Case& c : cases) {
        // New definitions for each case, so alternative names from one case cannot lead to a match
        // in the next.
        Def first, second;
        Option* item = first.option(c.item, 0x10);
        for (const char* alternative : c.itemAlternatives)
            item->addOldName(alternative);
        Option* candidate = second.option(c.candidate, 0x10);
        for (const char* alternative : c.candidateAlternatives)
            candidate->addOldName(alternative);
        VdfNameMatcher matcher;
        EXPECT_EQ(matcher.match(item, candidate), c.matches) << c.item << " / " << c.candidate;
        // The rule reads the same either way round.
        EXPECT_EQ(matcher.match(candidate, item), c.matches) << c.candidate << " / " << c.item;
    }
}

TEST(VdfItemMatcherTest, IndexedNameLookupGivesTheScansAnswer)
{
    // Names from a small alphabet so that many collide, some by case, some
    // through alternative names; the lowest-indexed match must win. Two
    // letters lie outside ASCII, folded as the scan folds them.
    std::mt19937 random(7);
    // Three letters out of six give 216 spellings but only 27 names once case is ignored, since
    // the last two entries are the small and capital a with umlaut. With 200 objects on each side,
    // many names must collide.
    auto word = [&random] {
        static const char* const letters[] = {"a", "A", "b", "B", "\xc3\xa4", "\xc3\x84"};
        std::string w;
        for (int i = 0; i < 3; ++i)
            w += letters[random() % 6];
        return w;
    };
    Def first, second;
    std::vector<MetaObject*> items, candidates;
    for (int i = 0; i < 200; ++i) {
        Option* a = first.option(word().c_str(), 0x10);
        if (random() % 3 == 0)
            a->addOldName(word());
        items.push_back(a);
        Option* b = second.option(word().c_str(), 0x10);
        if (random() % 3 == 0)
            b->addOldName(word());
        candidates.push_back(b);
    }
    VdfNameMatcher matcher;
    // Builds the index for this one list. The lookups below must pass the same list to make use of
    // it.
    matcher.prepare(&candidates);
    int found = 0;
    for (MetaObject* item : items) {
        MetaObject* indexed = matcher.firstMatch(item, candidates);
        // The plain scan serves as the reference: the index may be faster but must give the same
        // object, not merely one with a matching name.
        EXPECT_EQ(indexed, matcher.scanFirstMatch(item, candidates));
        found += indexed != nullptr;
    }
    // Guards against an empty success, as both lookups would also agree if neither found anything.
    EXPECT_GT(found, 100);
    // Another list than the prepared one is scanned.
    std::vector<MetaObject*> other(candidates.rbegin(), candidates.rend());
    for (MetaObject* item : items)
        EXPECT_EQ(matcher.firstMatch(item, other), matcher.scanFirstMatch(item, other));

    // Candidates without any alternative name: items' alternatives still
    // find candidates' names.
    Def plain;
    std::vector<MetaObject*> plainCandidates;
    for (int i = 0; i < 200; ++i)
        plainCandidates.push_back(plain.option(word().c_str(), 0x10));
    // Preparing again replaces the earlier index. The matcher is reused on purpose, so anything
    // left over from the first list would show as a difference from the scan.
    matcher.prepare(&plainCandidates);
    found = 0;
    for (MetaObject* item : items) {
        MetaObject* indexed = matcher.firstMatch(item, plainCandidates);
        EXPECT_EQ(indexed, matcher.scanFirstMatch(item, plainCandidates));
        found += indexed != nullptr;
    }
    EXPECT_GT(found, 100);

    // Names all their own, as in two definitions of one build: most items
    // find the candidate at their own index, some by case; others stand
    // elsewhere or nowhere, or have alternative names. Then one candidate
    // name twice: the lower index wins.
    for (bool duplicate : {false, true}) {
        // In the second round candidate 0 is "name 7" and candidate 7 is "Name 7". Item 7 must
        // then get candidate 0, although the one at its own index fits too, and item 0 finds none,
        // as "Name 0" is gone.
        Def mine, theirs;
        std::vector<MetaObject*> own, same;
        // The duplicate stands first, before the item's own index.
        for (int i = 0; i < 60; ++i)
            same.push_back(theirs.option(
                (duplicate && i == 0 ? std::string("name 7") : "Name " + std::to_string(i)).c_str(),
                0x10));
        // Later rules overwrite earlier ones: item 16 is first "NAME 16", then becomes "Name 43".
        // Items 3, 14 and so on become "Elsewhere", which no candidate has.
        for (int i = 0; i < 60; ++i) {
            std::string name = "Name " + std::to_string(i);
            if (i % 5 == 1)
                name = "NAME " + std::to_string(i);
            if (i % 7 == 2)
                name = "Name " + std::to_string(59 - i);
            if (i % 11 == 3)
                name = "Elsewhere";
            Option* item = mine.option(name.c_str(), 0x10);
            // Item 43 keeps its own name and also gets "Name 40". Candidate 40 stands before
            // candidate 43, so the alternative name decides, and a shortcut that stops at the
            // item's own index would miss it.
            if (i % 13 == 4)
                item->addOldName("Name 40");
            own.push_back(item);
        }
        matcher.prepare(&same);
        for (MetaObject* item : own)
            EXPECT_EQ(matcher.firstMatch(item, same), matcher.scanFirstMatch(item, same))
                << item->name().toStdString();
    }
}

TEST(VdfItemMatcherTest, IndexedNameAndProfileLookupGivesTheScansAnswer)
{
    // Colliding names as above, objects in profile 0, 1, both or none, and
    // the selections of a table of cases: the indexed partner is the one
    // the scan finds, for items of either side and of neither.
    std::mt19937 random(11);
    // Four letters that differ partly by case leave eight distinct names, so a name usually has
    // several candidates and the profiles have to pick among them.
    auto word = [&random] {
        static const char letters[] = "aAbB";
        std::string w;
        for (int i = 0; i < 3; ++i)
            w += letters[random() % 4];
        return w;
    };
    Def first("2"), second("1"), stranger("3");
    for (Def* d : {&first, &second}) {
        // Two profiles on each side, so that the indices 0 and 1 used by the objects and
        // selections exist there.
        d->vdf.createProfile();
        d->vdf.createProfile();
    }
    std::vector<MetaObject*> items, candidates;
    // Makes an object with a random name, sometimes an alternative one, and one of four
    // memberships: profile 0, profile 1, both or none.
    auto make = [&](Def& d) {
        Option* o = d.option(word().c_str(), 0x10);
        if (random() % 3 == 0)
            o->addOldName(word());
        switch (random() % 4) {
        case 0:
            o->setProfiles({0});
            break;
        case 1:
            o->setProfiles({1});
            break;
        case 2:
            o->setProfiles({0, 1});
            break;
        default:
            break;
        }
        return o;
    };
    for (int i = 0; i < 150; ++i) {
        items.push_back(make(first));
        candidates.push_back(make(second));
    }
    for (int i = 0; i < 10; ++i)
        items.push_back(make(stranger));
    items.push_back(candidates[3]); // an item of the candidates' own side
    using Entries = std::vector<std::int32_t>;
    // Pairs of selections, one for each side: no restriction, a single profile against objects
    // without one, all against a single profile, and lists that mix a special entry with an index.
    const std::pair<Entries, Entries> selections[] = {
        {{}, {}},
        {{0}, {ProfileSelection::kNone}},
        {{ProfileSelection::kAll}, {1}},
        {{ProfileSelection::kSkip, 1}, {0, ProfileSelection::kNone}},
    };
    for (const auto& [mine, theirs] : selections) {
        // Either way round: the candidates' definition first or second.
        for (bool swapped : {false, true}) {
            // A selection carries its definition, so the matcher can tell which one applies to an
            // object whatever order the two are passed in. Both orders must therefore give the
            // same partners as the scan.
            ProfileSelection a{&first.vdf, mine}, b{&second.vdf, theirs};
            VdfNameAndProfileMatcher matcher(swapped ? b : a, swapped ? a : b);
            matcher.prepare(&candidates);
            int found = 0;
            for (MetaObject* item : items) {
                MetaObject* indexed = matcher.firstMatch(item, candidates);
                EXPECT_EQ(indexed, matcher.scanFirstMatch(item, candidates))
                    << item->name().toStdString() << " " << mine.size() << swapped;
                found += indexed != nullptr;
            }
            // A lower bound than in the name test, because the selections remove many partners. It
            // still makes sure that the comparison with the scan covers real matches.
            EXPECT_GT(found, 10);
            // As before, a list other than the prepared one must not be answered from the index.
            std::vector<MetaObject*> other(candidates.rbegin(), candidates.rend());
            for (MetaObject* item : items)
                EXPECT_EQ(matcher.firstMatch(item, other), matcher.scanFirstMatch(item, other));
        }
    }
}

TEST(VdfItemMatcherTest, BinaryCompatibleAndDataReference)
{
    Def first, second;
    Table* t16 = first.table("T", 0x100, 16);
    Table* t17 = second.table("T", 0x100, 17);
    Table* t16b = second.table("T", 0x100, 16);
    Option* o = first.option("T", 0x100);
    VdfNameMatcher names;
    BinaryCompatibleVdfItemMatcher binary(names);
    // The name matcher takes the pair in spite of 16 against 17 sites. The binary matcher wraps it
    // and adds the shape and raw type as conditions.
    EXPECT_TRUE(names.match(t16, t17));
    EXPECT_FALSE(binary.match(t16, t17));
    EXPECT_TRUE(binary.match(t16, t16b));
    EXPECT_FALSE(binary.match(o, t16b)); // axis counts 0 and 1
    // Name and axis count still agree, so the raw type alone causes the refusal.
    t16b->setRawType(VarType::UInt16);
    EXPECT_FALSE(binary.match(t16, t16b));

    VdfDataRefMatcher byAddress;
    Option* a = first.option("one", 0x20);
    Option* b = second.option("other", 0x20);
    EXPECT_TRUE(byAddress.match(a, b));
    // The start address remains 0x20 and only the size grows from 1 to 2. A data reference matches
    // when both are equal; the names differ here and play no part.
    b->setAddress(0x20, 2);
    EXPECT_FALSE(byAddress.match(a, b));
}

TEST(VdfItemMatcherTest, NameAndProfileJudgesEachObjectByItsOwnSelection)
{
    Def first, second;
    first.vdf.createProfile();
    second.vdf.createProfile();
    // Neither this object nor the second "x" is in a profile. The first side's selection admits
    // everything, so the second side's, which takes only objects without a profile, decides the
    // results.
    Option* a = first.option("X", 0x10);
    Option* inProfile = second.option("X", 0x10);
    inProfile->setProfiles({0});
    Option* noProfile = second.option("x", 0x11);
    VdfNameAndProfileMatcher matcher({&first.vdf, {ProfileSelection::kAll}},
                                     {&second.vdf, {ProfileSelection::kNone}});
    EXPECT_FALSE(matcher.match(a, inProfile));
    EXPECT_TRUE(matcher.match(a, noProfile));
    EXPECT_TRUE(matcher.match(noProfile, a)); // symmetric
    EXPECT_FALSE(matcher.match(inProfile, a));
    // Two objects of one definition do not pair, even with equal names.
    Option* sameSide = first.option("X", 0x12);
    EXPECT_FALSE(matcher.match(a, sameSide));

    struct Case
    {
        std::vector<std::int32_t> entries;
        bool inProfile;
        bool noProfile;
    };
    // What each selection admits, for an object in profile 0 and for one in none. An empty list
    // and kSkip alone restrict nothing. A list with an index admits members of that profile only,
    // so {1} rejects both objects, and kSkip beside an index changes nothing.
    const Case cases[] = {
        {{}, true, true},
        {{ProfileSelection::kSkip}, true, true},
        {{ProfileSelection::kAll}, true, true},
        {{ProfileSelection::kNone}, false, true},
        {{0}, true, false},
        {{ProfileSelection::kSkip, 0}, true, false},
        {{1}, false, false},
    };
    for (const Case& c : cases) {
        const ProfileSelection selection{&second.vdf, c.entries};
        EXPECT_EQ(selection.admits(*inProfile), c.inProfile) << c.entries.size();
        EXPECT_EQ(selection.admits(*noProfile), c.noProfile) << c.entries.size();
    }
}

// ---- Site conversion ----

// Runs one pair through the converter and answers the messages.
std::vector<std::string> convertOne(Def& destination, Def& source, MetaObject* to, MetaObject* from,
                                    bool rawOnly = false)
{
    // Calls the pair conversion directly with the couple already chosen, so no pairing pass,
    // security step or list handling adds messages of its own. The matcher is there for the
    // context and does not choose this couple.
    CalibrationConverter converter;
    Messages messages(converter);
    VdfNameMatcher matcher;
    CompareContext context(converter, destination.cal, source.cal, matcher);
    // The primary object is the one written, and the reference is the one read. Their order
    // follows that of the two calibrations in the context.
    context.currentPrimary = to;
    context.currentReference = from;
    ConversionRequest request;
    request.rawOnly = rawOnly;
    request.context = &context;
    convertPair(request);
    return messages.texts;
}

// The first and last sites of both tables coincide and the sites between are interpolated. From 9
// to 17 sites, destination site i reads source position i * 8 / 16, so site 1 lies halfway between
// 0 and 10 and becomes 5. A single destination site takes the first source value.
TEST(SiteConverterTest, TablesAreResampledByRelativePosition)
{
    struct Case
    {
        int from;
        int to;
        std::vector<std::uint8_t> source;
        std::vector<std::uint8_t> expected;
    };
    const Case cases[] = {
        {9,
         17,
         {0, 10, 20, 30, 40, 50, 60, 70, 80},
         {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80}},
        {17,
         9,
         {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80},
         {0, 10, 20, 30, 40, 50, 60, 70, 80}},
        {4, 1, {7, 8, 9, 10}, {7}},
    };
    for (const Case& c : cases) {
        Def destination("2"), source("1");
        Table* to = destination.table("T", 0x100, c.to);
        Table* from = source.table("T", 0x100, c.from);
        source.fill(0x100, c.source);
        const auto messages = convertOne(destination, source, to, from);
        EXPECT_EQ(destination.bytes(0x100, c.expected.size()), c.expected)
            << c.from << "->" << c.to;
        // The change of size is reported once for the table and not for each site.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Dimensions changed when converting Table \"T\" to Table \"T\"");
    }
}

TEST(SiteConverterTest, PhysicalValuesCarryAcrossScalings)
{
    Def destination("2"), source("1");
    // A raw value times its scale is the physical value: source 10 at scale 1.0 is 10, which at
    // 0.5 needs raw 20. With equal sizes this raises no message.
    Table* to = destination.table("T", 0x100, 3, 0.5);
    Table* from = source.table("T", 0x100, 3, 1.0);
    source.fill(0x100, {10, 20, 30});
    EXPECT_TRUE(convertOne(destination, source, to, from).empty());
    EXPECT_EQ(destination.bytes(0x100, 3), (std::vector<std::uint8_t>{20, 40, 60}));
    // Raw only copies the bytes whatever the scaling.
    convertOne(destination, source, to, from, true);
    EXPECT_EQ(destination.bytes(0x100, 3), (std::vector<std::uint8_t>{10, 20, 30}));
}

TEST(SiteConverterTest, OptionsAndTablesMeet)
{
    {
        Def destination("2"), source("1");
        Option* to = destination.option("X", 0x10);
        Table* from = source.table("X", 0x100, 3);
        // An option has no axis and takes the table's first cell, here 4. The other cells have
        // nowhere to go, and the changed axis count is reported.
        source.fill(0x100, {4, 5, 6});
        const auto messages = convertOne(destination, source, to, from);
        EXPECT_EQ(destination.bytes(0x10, 1)[0], 4);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Axis count changed when converting Table \"X\" to Option \"X\"");
    }
    {
        Def destination("2"), source("1");
        Table* to = destination.table("X", 0x100, 4);
        Option* from = source.option("X", 0x10);
        // The other way round, the single value is repeated at each site of the table.
        source.fill(0x10, {9});
        convertOne(destination, source, to, from);
        EXPECT_EQ(destination.bytes(0x100, 4), (std::vector<std::uint8_t>{9, 9, 9, 9}));
    }
}

TEST(SiteConverterTest, SwappedMapAxesLandTransposedBack)
{
    Def destination("2"), source("1");
    // Both sides create the channels in the same order, so index 0 is rpm and index 1 is load in
    // each definition.
    for (Def* d : {&destination, &source}) {
        d->channel("rpm", 0x400);
        d->channel("load", 0x401);
    }
    // Source: 2 x 3, axis 0 rpm, axis 1 load; destination the other way.
    Map* from = source.map("M", 0x200, 2, 3);
    from->axisObject(0).setChannelIndex(0);
    from->axisObject(1).setChannelIndex(1);
    Map* to = destination.map("M", 0x200, 3, 2);
    // The axes name their channels in the opposite order from the source. The converter has to
    // pair axes by channel and not by position, or the values would be resampled from 2 x 3 to 3 x
    // 2 instead of transposed.
    to->axisObject(0).setChannelIndex(1);
    to->axisObject(1).setChannelIndex(0);
    source.fill(0x200, {1, 2, 3, 4, 5, 6}); // [r][l]: r0 = 1 2 3, r1 = 4 5 6
    convertOne(destination, source, to, from);
    // [l][r]: l0 = 1 4, l1 = 2 5, l2 = 3 6
    EXPECT_EQ(destination.bytes(0x200, 6), (std::vector<std::uint8_t>{1, 4, 2, 5, 3, 6}));
}

// A table of this name is not resampled. Site i takes source site i, and sites past the source's
// end are set to zero, so 10, 20 becomes 10, 20, 0, 0 and is not stretched over the four sites.
TEST(SiteConverterTest, ToothControlIsCopiedSiteBySite)
{
    Def destination("2"), source("1");
    Table* to = destination.table("Tooth Control", 0x100, 4);
    Table* from = source.table("tooth control", 0x100, 2);
    source.fill(0x100, {10, 20});
    // Filled beforehand with a value that is not expected anywhere, so the zeros read back must
    // have been written by the conversion.
    destination.fill(0x100, {0xEE, 0xEE, 0xEE, 0xEE});
    const auto messages = convertOne(destination, source, to, from);
    EXPECT_EQ(destination.bytes(0x100, 4), (std::vector<std::uint8_t>{10, 20, 0, 0}));
    // The changed dimensions come first, followed by one message each for the sites 2 and 3.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "No matching site in Table \"tooth control\" at offset [2] when "
                           "converting to Table \"Tooth Control\" at offset [2]. Setting value "
                           "to 0 (raw)");
}

TEST(SiteConverterTest, SourceAxisWithoutSitesIsAMissingSite)
{
    Def destination("2"), source("1");
    Table* to = destination.table("T", 0x100, 3);
    Table* from = source.table("T", 0x100, 0);
    // With memory already at zero the test could not tell a written zero from an untouched cell.
    destination.fill(0x100, {0xEE, 0xEE, 0xEE});
    const auto messages = convertOne(destination, source, to, from);
    EXPECT_EQ(destination.bytes(0x100, 3), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(messages.size(), 4u); // the shape, then each site
}

struct Enumerated
{
    // The same three names stand on both sides in a different order and with different numbers:
    // "Wasted" is 1 in the source and 7 in the destination. The destination's first entry,
    // "Sequential" with 5, is the default used when nothing fits.
    Enumerated()
    {
        Enumeration* oldNames = source.vdf.createEnumeration();
        oldNames->addEntry("Off", Var::ofInt32(0));
        oldNames->addEntry("Wasted", Var::ofInt32(1));
        oldNames->addEntry("Sequential", Var::ofInt32(2));
        Enumeration* newNames = destination.vdf.createEnumeration();
        newNames->addEntry("Sequential", Var::ofInt32(5));
        newNames->addEntry("Off", Var::ofInt32(6));
        newNames->addEntry("Wasted", Var::ofInt32(7));
    }
    Def destination{"2"}, source{"1"};
};

TEST(SiteConverterTest, EnumerationsByName)
{
    struct Case
    {
        bool sourceEnumerated;
        std::uint8_t sourceValue;
        std::uint8_t expected;
        const char* message; // the last message, or none
    };
    // Source 1 is "Wasted" and becomes 7; source 2 is "Sequential" and becomes 5. Source 9 has no
    // name and falls back to 5. A plain number is kept if it is a value of the destination's
    // enumeration, as 6 is, and otherwise becomes the default, as 3 does.
    const Case cases[] = {
        {true, 1, 7, nullptr},
        {true, 2, 5, nullptr},
        {true, 9, 5,
         "No matching enumeration name \"-\" when converting Option \"Spark\" to "
         "Option \"Spark\" at offset []. Setting value to default enumeration item"},
        {false, 6, 6,
         "Converting non-enumeration item Option \"Spark\" to enumeration item "
         "Option \"Spark\""},
        {false, 3, 5,
         "No matching enumeration value \"3\" when converting non-Enumeration "
         "Option \"Spark\" to Option \"Spark\" at offset []. Setting value to "
         "default enumeration item"},
    };
    for (const Case& c : cases) {
        Enumerated e;
        Option* to = e.destination.option("Spark", 0x10);
        to->setEnumeration(0);
        Option* from = e.source.option("Spark", 0x10);
        if (c.sourceEnumerated)
            from->setEnumeration(0);
        e.source.fill(0x10, {c.sourceValue});
        const auto messages = convertOne(e.destination, e.source, to, from);
        EXPECT_EQ(e.destination.bytes(0x10, 1)[0], c.expected) << int(c.sourceValue);
        // Only the last message is compared, so others may come before it. A case without a
        // message requires that none was raised.
        if (c.message) {
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(messages.back(), c.message);
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
}

// Site 0 is translated by name, "Off" from 0 to 6. Site 1 has no source site and gets the default
// entry, 5, where a table without an enumeration would get zero.
TEST(SiteConverterTest, EnumerationTableLongerThanItsSource)
{
    Enumerated e;
    Table* to = e.destination.table("Modes", 0x100, 2);
    to->setEnumeration(0);
    Table* from = e.source.table("Modes", 0x100, 1);
    from->setEnumeration(0);
    e.source.fill(0x100, {0});
    const auto messages = convertOne(e.destination, e.source, to, from);
    EXPECT_EQ(e.destination.bytes(0x100, 2), (std::vector<std::uint8_t>{6, 5}));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "No matching site in source Table \"Modes\"  when converting to Table "
                           "\"Modes\" at offset [1]. Setting value to default enumeration item");
}

TEST(SiteConverterTest, CommsCodesFollowTheirChannelByName)
{
    Def destination("2"), source("1");
    // The channel has another address, another index and another spelling in the destination.
    // Index 0 there is "other", so only a lookup by name that ignores case leads to 0x60.
    source.channel("lambda", 0x40);
    destination.channel("other", 0x50);
    destination.channel("LAMBDA", 0x60);
    Option* to = destination.option("Log 1", 0x10);
    // The codes in this test are two bytes wide, so the raw type and the size in the address are
    // both changed from the fixture's single byte.
    to->setRawType(VarType::UInt16);
    to->setAddress(0x10, 2);
    to->setCommCode(true);
    Option* from = source.option("Log 1", 0x10);
    from->setRawType(VarType::UInt16);
    from->setAddress(0x10, 2);
    from->setCommCode(true);
    const EcuComCode lambdaOld = EcuComCode::fromDataRef({0x40, 1});
    const EcuComCode lambdaNew = EcuComCode::fromDataRef({0x60, 1});
    // The source option holds the code for address 0x40, stored low byte first. Conversion must
    // look up which channel that is and write the code of its new address.
    const std::uint16_t oldCode = lambdaOld.encode16();
    source.fill(0x10, {std::uint8_t(oldCode), std::uint8_t(oldCode >> 8)});
    EXPECT_TRUE(convertOne(destination, source, to, from).empty());
    const std::uint16_t newCode = lambdaNew.encode16();
    EXPECT_EQ(destination.bytes(0x10, 2),
              (std::vector<std::uint8_t>{std::uint8_t(newCode), std::uint8_t(newCode >> 8)}));

    // An address no channel holds stays as it was, with its message.
    const std::uint16_t stray = EcuComCode::fromDataRef({0x77, 1}).encode16();
    source.fill(0x10, {std::uint8_t(stray), std::uint8_t(stray >> 8)});
    const auto messages = convertOne(destination, source, to, from);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot find channel with address 0x0077 from Option \"Log 1\" to "
                           "convert to Option \"Log 1\". Setting to raw value");
    EXPECT_EQ(destination.bytes(0x10, 2),
              (std::vector<std::uint8_t>{std::uint8_t(stray), std::uint8_t(stray >> 8)}));

    // With one ECU build on both sides the bytes are copied.
    source.vdf.identity();
    EcuIdentity same;
    // ForceMatch makes the two definitions count as the same build although their versions differ.
    // The identity has to be set on both sides.
    same.setBool("ForceMatch", true);
    source.vdf.setIdentity(same);
    destination.vdf.setIdentity(same);
    source.fill(0x10, {std::uint8_t(oldCode), std::uint8_t(oldCode >> 8)});
    convertOne(destination, source, to, from);
    // The code still refers to 0x40 and is not moved to 0x60, because this path copies bytes and
    // does not look channels up.
    EXPECT_EQ(destination.bytes(0x10, 2),
              (std::vector<std::uint8_t>{std::uint8_t(oldCode), std::uint8_t(oldCode >> 8)}));
}

// ---- Pair comparison ----

TEST(PairComparisonTest, EnumerationAgainstNumber)
{
    Enumerated e;
    Option* first = e.destination.option("Spark", 0x10);
    Option* second = e.source.option("Spark", 0x10);
    // Both sides hold the same raw byte, so the different results below come from which side has
    // the enumeration.
    e.destination.fill(0x10, {6});
    e.source.fill(0x10, {6});
    CalibrationComparer comparer;
    Messages messages(comparer);
    VdfNameMatcher matcher;
    {
        // In the first definition 6 is "Off". The plain number on the second side is taken as a
        // raw value of that enumeration, so 6 equals 6, and the assumption is reported.
        first->setEnumeration(0);
        CompareContext context(comparer, e.destination.cal, e.source.cal, matcher);
        context.currentPrimary = first;
        context.currentReference = second;
        EXPECT_TRUE(comparePair(context));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "Comparing non-enumeration Option, \"Spark\" with an "
                                     "enumeration Option \"Spark\", assuming the original has "
                                     "the same raw value as the enumeration");
    }
    messages.texts.clear();
    {
        // Now the second side has the enumeration, whose values are 0, 1 and 2. The same two bytes
        // no longer count as equal, and nothing is reported.
        first->setEnumeration(-1);
        second->setEnumeration(0);
        CompareContext context(comparer, e.destination.cal, e.source.cal, matcher);
        context.currentPrimary = first;
        context.currentReference = second;
        EXPECT_FALSE(comparePair(context));
        EXPECT_TRUE(messages.texts.empty());
    }
}

TEST(PairComparisonTest, ScaledValuesCompareAcrossScalings)
{
    Def first("2"), second("1");
    Table* a = first.table("T", 0x100, 2, 0.5);
    Table* b = second.table("T", 0x100, 2, 1.0);
    // Raw 20 and 40 at scale 0.5 are the physical values 10 and 20, equal to the second side's
    // bytes at scale 1.0.
    first.fill(0x100, {20, 40});
    second.fill(0x100, {10, 20});
    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    comparer.compare(first.cal, second.cal, result, true);
    EXPECT_TRUE(result.differences.empty());
    EXPECT_EQ(namesOf(comparer.comparedFirst), std::vector<std::string>{"T"});
    // Same bytes under different scalings are different values.
    first.fill(0x100, {10, 20});
    // The comparer's lists outlast a run, so they are cleared before it is used again. The
    // differences go into a new result.
    comparer.clearLists();
    CalibrationComparer::Result again;
    comparer.compare(first.cal, second.cal, again, true);
    ASSERT_EQ(again.differences.size(), 1u);
    EXPECT_EQ(again.differences[0].first, a);
    EXPECT_EQ(again.differences[0].second, b);
}

// ---- The comparer's passes ----

TEST(CalibrationComparerPassTest, ListsOfEachSide)
{
    Def first("2"), second("1");
    // Names pair without regard to case, so this object and the next one both find "SHARED" on the
    // second side.
    first.option("Shared", 0x10);
    first.option("shared", 0x11); // a second first-side object on the same partner
    first.option("OnlyFirst", 0x12);
    Option* flagged = first.option("Flagged", 0x13);
    Option* partnerFlagged = first.option("PartnerFlagged", 0x14);
    first.table("Sized", 0x100, 3);
    first.vdf.createDataStream();

    second.option("SHARED", 0x10);
    second.option("OnlySecond", 0x12);
    second.option("Flagged", 0x13);
    Option* theirs = second.option("PartnerFlagged", 0x14);
    // Four sites against three. Both tables hold zeros, so only the size can make them differ.
    second.table("Sized", 0x100, 4);
    // One flag is set on the first side and one on the second. Either is enough to have the whole
    // pair ignored, so both names are expected in both ignored lists.
    flagged->setFlag(EcuObject::kIgnoredInCompare, true);
    theirs->setFlag(EcuObject::kIgnoredInCompare, true);
    (void)partnerFlagged;

    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    comparer.compare(first.cal, second.cal, result, true);
    EXPECT_EQ(namesOf(comparer.comparedFirst),
              (std::vector<std::string>{"Shared", "shared", "Sized"}));
    // "SHARED" is listed once although two objects of the first side were compared with it.
    EXPECT_EQ(namesOf(comparer.comparedSecond), (std::vector<std::string>{"SHARED", "Sized"}));
    EXPECT_EQ(namesOf(comparer.ignoredFirst),
              (std::vector<std::string>{"Flagged", "PartnerFlagged"}));
    EXPECT_EQ(namesOf(comparer.ignoredSecond),
              (std::vector<std::string>{"Flagged", "PartnerFlagged"}));
    // The data stream was given no name by the test and appears as "Data Stream". Having no
    // partner, it is listed like any other object.
    EXPECT_EQ(namesOf(comparer.onlyInFirst),
              (std::vector<std::string>{"OnlyFirst", "Data Stream"}));
    EXPECT_EQ(namesOf(comparer.onlyInSecond), std::vector<std::string>{"OnlySecond"});
    // Equal common cells, other sizes: a difference.
    ASSERT_EQ(result.differences.size(), 1u);
    EXPECT_EQ(result.differences[0].first->name(), "Sized");

    // Flags off: everything with a partner is compared.
    comparer.clearLists();
    comparer.useIgnoreFlags = false;
    CalibrationComparer::Result all;
    comparer.compare(first.cal, second.cal, all, true);
    EXPECT_TRUE(comparer.ignoredFirst.empty());
    // The two pairs that were ignored before join "Shared", "shared" and "Sized", which makes
    // five.
    EXPECT_EQ(comparer.comparedFirst.size(), 5u);
}

TEST(CalibrationComparerPassTest, ProfilesDropExcludedOnlyIns)
{
    Def first("2"), second("1");
    first.vdf.createProfile();
    second.vdf.createProfile();
    first.option("Both", 0x10);
    Option* mine = first.option("MineInProfile", 0x11);
    mine->setProfiles({0});
    first.option("MineNoProfile", 0x12);
    second.option("Both", 0x10);
    Option* theirs = second.option("TheirsInProfile", 0x11);
    theirs->setProfiles({0});
    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    // The first selection admits members of profile 0 only, the second only objects without a
    // profile. "MineNoProfile" and "TheirsInProfile" are excluded by their own sides and so do not
    // appear as missing partners.
    comparer.compareWithProfiles(first.cal, second.cal, result, {&first.vdf, {0}},
                                 {&second.vdf, {ProfileSelection::kNone}}, true);
    // "Both" of the first side has no profile, so its selection finds no
    // partner for it and drops it; the second's kept as it has none.
    EXPECT_EQ(namesOf(comparer.onlyInFirst), std::vector<std::string>{"MineInProfile"});
    EXPECT_EQ(namesOf(comparer.onlyInSecond), std::vector<std::string>{"Both"});
    EXPECT_TRUE(result.regionDifferences.empty());
}

TEST(CalibrationComparerPassTest, UserScalarsAndNamingAreSwitchedForTheRunOnly)
{
    // Records what the definition's switches read while pairs are made.
    struct Spy : VdfNameMatcher
    {
        // Called while the passes look for partners, the moment when the temporary switches must
        // be in force. The matching itself is left to the base class.
        bool matches(MetaObject* item, MetaObject* candidate) override
        {
            scalarsDuring = item->vdf()->userScalarsActive();
            namesDuring = item->vdf()->dynamicNamesEnabled();
            return VdfNameMatcher::matches(item, candidate);
        }
        // Starts as true, so the false expected during the run can only come from a real call made
        // while naming was off.
        bool scalarsDuring = true;
        bool namesDuring = true;
    };
    Def first("2"), second("1");
    first.option("A", 0x10);
    second.option("A", 0x10);
    first.vdf.createUserScalar();
    for (bool suppress : {true, false}) {
        CalibrationComparer comparer;
        CalibrationComparer::Result result;
        Spy spy;
        // The context is built by hand so that the spy can be the matcher. The passes are then
        // started directly with it.
        CompareContext context(comparer, first.cal, second.cal, spy);
        comparer.runPasses(context, result, suppress);
        EXPECT_EQ(spy.scalarsDuring, !suppress);
        EXPECT_FALSE(spy.namesDuring);
        // Read after the run: the scalars are active again whether or not they were suppressed,
        // and dynamic names are back on in both definitions.
        EXPECT_TRUE(first.vdf.userScalarsActive());
        EXPECT_TRUE(first.vdf.dynamicNamesEnabled());
        EXPECT_TRUE(second.vdf.dynamicNamesEnabled());
    }
    // Also when the run ends by an exception.
    struct Throwing : VdfNameMatcher
    {
        // Fails at the first attempt to pair objects, after the switches have been changed and
        // before the passes are complete.
        bool matches(MetaObject*, MetaObject*) override { throw korr::Exception("matcher"); }
    };
    CalibrationComparer comparer;
    CalibrationComparer::Result result;
    Throwing throwing;
    CompareContext context(comparer, first.cal, second.cal, throwing);
    // The exception must reach the caller, and the definitions must still get their switches back,
    // or later users would see them without user scalars and dynamic names.
    EXPECT_THROW(comparer.runPasses(context, result, true), korr::Exception);
    EXPECT_TRUE(first.vdf.userScalarsActive());
    EXPECT_TRUE(first.vdf.dynamicNamesEnabled());
    EXPECT_TRUE(second.vdf.dynamicNamesEnabled());
}

// ---- The converter ----

TEST(CalibrationConverterTest, SameBuildCopiesRawWithoutMessages)
{
    Def fresh("2"), old("1");
    EcuIdentity same;
    same.setBool("ForceMatch", true);
    fresh.vdf.setIdentity(same);
    old.vdf.setIdentity(same);
    // The scales differ, so converting by physical value would write 2, 4, 6. The bytes 1, 2, 3
    // show that one build on both sides means a raw copy.
    fresh.table("T", 0x100, 3, 0.5);
    old.table("T", 0x100, 3, 1.0);
    old.fill(0x100, {1, 2, 3});
    CalibrationConverter converter;
    Messages messages(converter);
    converter.convert(fresh.cal, old.cal);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(fresh.bytes(0x100, 3), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Security bytes are set to 0xFF when the destination is securable and the source is not. In the
// opposite case nothing is written and no message appears.
TEST(CalibrationConverterTest, SecurityIsSetWhenOnlyTheNewDefinitionHasIt)
{
    for (bool newHasSecurity : {true, false}) {
        Def fresh("2"), old("1");
        (newHasSecurity ? fresh : old).vdf.security().setWord(Security::kSecurable);
        // Five of the six records get addresses from 0x300 on. Record 3 gets none, so the byte at
        // 0x303 must keep its zero while the others around it become 0xFF.
        for (int i = 0; i < 6; ++i)
            if (i != 3) // a record without memory is skipped
                fresh.vdf.security().charAt(i)->setAddress(0x300 + std::uint32_t(i), 1);
        // This object and the next have no source partner. When security was set they are left out
        // of the list of objects found only in the destination, whatever the case of their first
        // letter; otherwise they are listed along with "Plain".
        fresh.option("KorrecLock", 0x20);
        fresh.option("korrecX", 0x21);
        fresh.option("Plain", 0x22);
        CalibrationConverter converter;
        Messages messages(converter);
        converter.convert(fresh.cal, old.cal);
        if (newHasSecurity) {
            ASSERT_FALSE(messages.texts.empty());
            EXPECT_EQ(messages.texts[0], "Set security to 0xFF");
            EXPECT_EQ(fresh.bytes(0x300, 6),
                      (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF}));
            EXPECT_EQ(namesOf(converter.onlyInFirst), std::vector<std::string>{"Plain"});
        } else {
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_EQ(fresh.bytes(0x300, 6), std::vector<std::uint8_t>(6, 0));
            EXPECT_EQ(converter.onlyInFirst.size(), 3u);
        }
    }
}

TEST(CalibrationConverterTest, PassesByNameThenByAddress)
{
    Def fresh("2"), old("1");
    fresh.option("Twice", 0x10);
    fresh.option("Moved", 0x11);
    // Both source options match "Twice" by name. The first one supplies the value 5, and the
    // second stays without a partner and is listed as such.
    old.option("twice", 0x30);
    old.option("TWICE", 0x31);
    old.option("Renamed", 0x11);
    old.fill(0x30, {5, 6});
    old.fill(0x11, {9});
    CalibrationConverter converter;
    converter.convert(fresh.cal, old.cal);
    EXPECT_EQ(fresh.bytes(0x10, 1)[0], 5); // the lower-indexed one
    EXPECT_EQ(namesOf(converter.onlyInFirst), std::vector<std::string>{"Moved"});
    EXPECT_EQ(namesOf(converter.onlyInSecond), (std::vector<std::string>{"TWICE", "Renamed"}));

    // Changes the byte that the first pass converted. If the second pass converted "Twice" again,
    // this value would be lost.
    fresh.fill(0x10, {0x77});
    VdfDataRefMatcher byAddress;
    // A further pass works on the objects still without a partner and adds to the existing lists.
    // "Moved" and "Renamed" share address 0x11, so the byte 9 is carried over although the names
    // differ.
    converter.convertPass(fresh.cal, old.cal, byAddress);
    EXPECT_EQ(fresh.bytes(0x10, 2), (std::vector<std::uint8_t>{0x77, 9}));
    EXPECT_TRUE(converter.onlyInFirst.empty());
    EXPECT_EQ(namesOf(converter.comparedFirst), (std::vector<std::string>{"Twice", "Moved"}));
}

// Uses calibrations with regions instead of plain memory, where the converter also carries notes
// and keyed settings. Two destination objects on one address are reported only when their sources
// give different results.
TEST(CalibrationConverterTest, FileCalibrationsCarryNotesSettingsAndAliasConflicts)
{
    for (bool differ : {true, false}) {
        Def fresh("2"), old("1");
        for (Def* d : {&fresh, &old}) {
            Region* region = d->vdf.createRegion();
            region->setRange(0, 0x100);
            region->setKind(0);
        }
        // Both destination options lie at 0x10, while their partners in the source have an address
        // each. Two source values therefore end up in one byte.
        fresh.option("Whole", 0x10);
        fresh.option("Alias", 0x10);
        old.option("Whole", 0x20);
        old.option("Alias", 0x21);
        Calibration freshCal(fresh.vdf);
        Calibration oldCal(old.vdf);
        // The second value is 4 or 3. With 3 and 4 the aliases disagree and one message is
        // expected; with 3 and 3 they agree and none is.
        const std::uint8_t values[] = {3, std::uint8_t(differ ? 4 : 3)};
        ASSERT_TRUE(oldCal.writeBytes({0x20, 2}, values, 0, 0));
        oldCal.setNotes("from the dyno");
        oldCal.setValueForKey("sensor_cal/a", korr::Variant(korr::String("1.5")));
        CalibrationConverter converter;
        Messages messages(converter);
        converter.convert(freshCal, oldCal);
        const std::string text = "Alias conflict: Option \"Alias\" is aliased with Option "
                                 "\"Whole\", which had different conversion results.";
        EXPECT_EQ(messages.texts,
                  differ ? std::vector<std::string>{text} : std::vector<std::string>{});
        std::uint8_t converted = 0;
        ASSERT_TRUE(freshCal.readBytes({0x10, 1}, &converted));
        // The option converted last decides the shared byte, so the value is the one from "Alias",
        // 4 in the conflicting case.
        EXPECT_EQ(converted, values[1]);
        EXPECT_EQ(freshCal.notes(), "from the dyno");
        EXPECT_EQ(freshCal.valueForKey("sensor_cal/a"), korr::Variant(korr::String("1.5")));
    }
}

TEST(CalibrationConverterTest, RawOnlyLeavesOtherShapesUnassigned)
{
    Def fresh("2"), old("1");
    fresh.table("T", 0x100, 4);
    // The shape is the same as in the source and only the scale differs, so this table can be
    // copied raw. The bytes stay 1, 2; by physical value they would be 2, 4.
    fresh.table("Same", 0x200, 2, 0.5);
    old.table("T", 0x100, 5);
    old.table("Same", 0x200, 2);
    old.fill(0x200, {1, 2});
    CalibrationConverter converter;
    converter.rawOnly = true;
    converter.convert(fresh.cal, old.cal);
    // Four sites against five cannot be copied byte for byte, so the pair is not made and "T" is
    // listed as unpaired on both sides, despite the equal names.
    EXPECT_EQ(namesOf(converter.onlyInFirst), std::vector<std::string>{"T"});
    EXPECT_EQ(namesOf(converter.onlyInSecond), std::vector<std::string>{"T"});
    EXPECT_EQ(fresh.bytes(0x200, 2), (std::vector<std::uint8_t>{1, 2}));
}

} // namespace
} // namespace vellora
