#include "ecu/definition/EcuItemCollection.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfAddressIndex.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/definition/VdfNameIndex.h"
#include "ecu/objects/Category.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfArchive.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>

namespace {

using namespace vellora;

std::unique_ptr<VdfItem> profile(const char* name)
{
    return std::make_unique<Profile>(korr::String(name), nullptr);
}

TEST(EcuItemCollectionTest, RemovalRenumbers)
{
    EcuItemCollection items;
    VdfItem* x = items.add(profile("X"));
    VdfItem* y = items.add(profile("Y"));
    VdfItem* z = items.add(profile("Z"));
    EXPECT_EQ(x->vdfIndex(), 0);
    items.removeAt(0);
    EXPECT_EQ(y->vdfIndex(), 0);
    EXPECT_EQ(z->vdfIndex(), 1);
    items.erase(z);
    EXPECT_EQ(items.count(), 1u);
    items.removeAt(5); // nothing
    EXPECT_EQ(items.count(), 1u);
}

TEST(EcuItemCollectionTest, EraseOfAForeignItemThrows)
{
    EcuItemCollection a;
    EcuItemCollection b;
    a.add(profile("A0"));
    b.add(profile("B0"));
    VdfItem* foreign = b.add(profile("B1"));
    foreign->setVdfIndex(0);
    try {
        a.erase(foreign);
        FAIL();
    } catch (const korr::Exception& e) {
        EXPECT_EQ(e.message(), "EcuItemCollection::erase: Object index was not valid.");
    }
    EXPECT_THROW(a.erase(nullptr), korr::Exception);
}

TEST(EcuItemCollectionTest, FindSeesNewItemsAndCopiesBind)
{
    EcuItemCollection items;
    items.add(profile("First"));
    EXPECT_NE(items.find("First", true, false), nullptr);
    items.add(profile("Second"));
    EXPECT_NE(items.find("Second", true, false), nullptr);
    Vdf vdf;
    EcuItemCollection copy;
    items.copyTo(copy, &vdf);
    ASSERT_EQ(copy.count(), 2u);
    EXPECT_EQ(copy.at(1)->vdfIndex(), 1);
    EXPECT_EQ(copy.at(1)->vdf(), &vdf);
    EXPECT_EQ(copy.find("Second", true, false), copy.at(1));
    EXPECT_EQ(copy.at(2), nullptr);
}

TEST(EcuItemCollectionTest, ProfilesAndCategoriesReadBackInOrder)
{
    Vdf vdf;
    for (const char* name : {"Idle", "Cruise", "Boost"})
        vdf.createProfile()->setName(name);
    for (const char* name : {"Fuel", "Spark", "Limits"})
        vdf.createCategory()->setName(name);
    for (std::int32_t version : {vdfversion::kLatest, vdfversion::v3(22)}) {
        const VdfBytes bytes = vdfFileBytes(vdf, version);
        const std::unique_ptr<Vdf> back = loadVdfBytes(bytes.data(), bytes.size());
        ASSERT_EQ(back->profileCount(), 3) << version;
        ASSERT_EQ(back->categoryCount(), 3) << version;
        const char* profiles[] = {"Idle", "Cruise", "Boost"};
        const char* categories[] = {"Fuel", "Spark", "Limits"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back->profileAt(i)->vdfIndex(), i);
            EXPECT_EQ(back->profileAt(i)->name(), profiles[i]);
            EXPECT_EQ(back->profileAt(i)->vdf(), back.get());
            EXPECT_EQ(back->categoryAt(i)->vdfIndex(), i);
            EXPECT_EQ(back->categoryAt(i)->name(), categories[i]);
        }
    }
}

TEST(EcuItemCollectionTest, ArchiveFormsReplaceWhatTheCollectionHeld)
{
    Vdf vdf;
    EcuItemCollection profiles;
    for (const char* name : {"Idle", "Cruise", "Boost"})
        profiles.add(profile(name));
    EcuItemCollection categories;
    auto fuel = std::make_unique<Category>(korr::String("Engine.Fuel"), nullptr);
    fuel->setTitle("Fuel");
    categories.add(std::make_unique<Category>(korr::String("Engine"), nullptr));
    categories.add(std::move(fuel));
    static_cast<Category*>(categories.at(1))->setParent(0);

    VdfArchive writer(vdfversion::kLatest);
    profiles.readWriteProfiles(writer, &vdf);
    categories.readWriteCategories(writer, &vdf);

    VdfArchive reader;
    reader.resetForReading(writer.data(), writer.size());
    reader.setVersion(vdfversion::kLatest);
    EcuItemCollection backProfiles;
    backProfiles.add(profile("Stale"));
    EcuItemCollection backCategories;
    backProfiles.readWriteProfiles(reader, &vdf);
    backCategories.readWriteCategories(reader, &vdf);
    EXPECT_EQ(reader.remaining(), 0u);
    ASSERT_EQ(backProfiles.count(), 3u);
    const char* names[] = {"Idle", "Cruise", "Boost"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(backProfiles.at(i)->name(), names[i]);
        EXPECT_EQ(backProfiles.at(i)->vdfIndex(), i);
        EXPECT_EQ(backProfiles.at(i)->vdf(), &vdf);
    }
    EXPECT_EQ(backProfiles.find("Stale", true, false), nullptr);
    ASSERT_EQ(backCategories.count(), 2u);
    const Category* back = backCategories.at(1)->asCategory();
    EXPECT_EQ(back->name(), "Engine.Fuel");
    EXPECT_EQ(back->title(), "Fuel");
    EXPECT_EQ(back->parentIndex(), 0);

    // A count that the bytes left cannot hold is refused before anything is
    // made.
    const std::uint8_t hostile[] = {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
    VdfArchive bad;
    bad.resetForReading(hostile, sizeof hostile);
    EXPECT_THROW(backProfiles.readWriteProfiles(bad, &vdf), VdfArchiveCorruptedException);
    EXPECT_EQ(backProfiles.count(), 3u);
}

TEST(VdfNameIndexTest, CaseOldNamesAndExactDisplayNames)
{
    Vdf vdf;
    Parameter* rpm = vdf.createParameter();
    rpm->setName("RPM");
    Parameter* boost = vdf.createParameter();
    boost->setName("Manifold pressure");
    boost->addOldName("Boost");
    vdf.reindex(boost);

    EXPECT_EQ(vdf.findParameter("rpm", false), rpm);
    EXPECT_EQ(vdf.findParameter("rpm", true), nullptr);
    EXPECT_EQ(vdf.findParameter("RPM"), rpm);
    EXPECT_EQ(vdf.findParameterNoCase("rPm"), rpm);
    EXPECT_EQ(vdf.findParameter("Boost", true, false), nullptr);
    EXPECT_EQ(vdf.findParameter("Boost", true, true), boost);
    EXPECT_EQ(vdf.findParameter("boost", false, true), boost);
    EXPECT_EQ(vdf.find(VdfObjectId::Parameter, "Boost", Vdf::kExactDisplayName | Vdf::kOldNames),
              nullptr);
    EXPECT_EQ(vdf.find(VdfObjectId::Parameter, "rpm", Vdf::kExactDisplayName | Vdf::kIgnoreCase),
              nullptr);
    EXPECT_EQ(vdf.indexOf(VdfObjectId::Parameter, "Manifold pressure"), 1);
    EXPECT_EQ(vdf.indexOf(VdfObjectId::Parameter, "nothing"), -1);
    EXPECT_EQ(vdf.find(VdfObjectId::Title, "RPM"), nullptr);
    EXPECT_EQ(vdf.findItem("RPM"), rpm);
    EXPECT_EQ(vdf.findValueObject("rpm", Vdf::kIgnoreCase), rpm);
    // A rename is seen by the next lookup.
    rpm->setName("Engine speed");
    EXPECT_EQ(vdf.findParameter("RPM"), nullptr);
    EXPECT_EQ(vdf.findParameter("Engine speed"), rpm);
    // The last of two equal names wins.
    Parameter* twin = vdf.createParameter();
    twin->setName("Engine speed");
    EXPECT_EQ(vdf.findParameter("Engine speed"), twin);
}

// Buckets are the low 10 bits of XXH32 with seed 0 (published values:
// "" 0x02CC5D05, "abc" 0x32D153FF); names sharing a bucket stay apart.
TEST(VdfNameIndexTest, BucketsAndChains)
{
    EXPECT_EQ(VdfNameIndex::bucketOf(""), 0x105u);
    EXPECT_EQ(VdfNameIndex::bucketOf("abc"), 0x3FFu);
    Vdf vdf;
    std::vector<Parameter*> sameBucket;
    const std::size_t wanted = VdfNameIndex::bucketOf("P0");
    for (int i = 0; sameBucket.size() < 3; ++i) {
        const korr::String name = korr::String("P") + korr::String(std::to_string(i));
        if (VdfNameIndex::bucketOf(name) != wanted)
            continue;
        Parameter* p = vdf.createParameter();
        p->setName(name);
        sameBucket.push_back(p);
    }
    for (Parameter* p : sameBucket) {
        EXPECT_EQ(vdf.findParameter(p->name()), p);
        EXPECT_EQ(vdf.findParameter(p->name().lower(), false), p);
    }
}

TEST(VdfAddressIndexTest, OverlapsInDefinitionOrder)
{
    Vdf vdf;
    Parameter* a = vdf.createParameter();
    a->setAddress(0x100, 4);
    Parameter* b = vdf.createParameter();
    b->setAddress(0x102, 2);
    Parameter* c = vdf.createParameter();
    c->setAddress(0x104, 2);
    Table* wide = vdf.createTable();
    wide->setAddress(0x000, 2);
    wide->xAxis().setCount(0x200); // covers everything above
    Parameter* paged = vdf.createParameter();
    paged->setAddress(0x100, 4);
    paged->setPage(1);

    EXPECT_EQ(vdf.overlappingObjects(*a), (std::vector<EcuObject*>{b, wide}));
    EXPECT_EQ(vdf.overlappingObjects(*c), (std::vector<EcuObject*>{wide}));
    // Without the wide table: 0x100/4 and 0x102/2 overlap, 0x104 neither.
    VdfAddressIndex index;
    index.build({{0x100, 0x104, 0, a}, {0x102, 0x104, 1, b}, {0x104, 0x106, 2, c}});
    std::vector<EcuObject*> found;
    index.overlapping(*b, found);
    EXPECT_EQ(found, (std::vector<EcuObject*>{a, b}));
    found.clear();
    index.overlapping(*c, found);
    EXPECT_EQ(found, (std::vector<EcuObject*>{c}));
    EXPECT_TRUE(a->overlaps(*b));
    EXPECT_FALSE(a->overlaps(*c));
    EXPECT_FALSE(a->overlaps(*a));
    EXPECT_EQ(vdf.objectsOverlapping({0x101, 1, 1}), (std::vector<EcuObject*>{paged}));
    EXPECT_EQ(vdf.objectAtAddress(0x105), c);
    EXPECT_EQ(vdf.objectsAt({0x102, 2, 0}), (std::vector<EcuObject*>{b}));
    EXPECT_EQ(vdf.parameterAtDataRef({0x104, 2, 0}), c);
    EXPECT_EQ(vdf.objectWithComCode(EcuComCode(0x102, 2)), b);
    EXPECT_EQ(vdf.objectWithComCode(EcuComCode(0x102, 1)), nullptr);
    EXPECT_EQ(vdf.objectWithComCode(EcuComCode(0x102, 0)), nullptr);
    EXPECT_TRUE(vdf.objectsOverlapping({0x5000, 4, 0}).empty());
    // Moving an object rebuilds the index.
    c->setAddress(0x5000, 4);
    EXPECT_EQ(vdf.objectsOverlapping({0x5002, 1, 0}), (std::vector<EcuObject*>{c}));
}

TEST(VdfAddressIndexTest, SaysWhetherAnyTwoObjectsShareAByte)
{
    using Entries = std::vector<VdfAddressIndex::Entry>;
    struct Case
    {
        const char* what;
        Entries entries;
        bool overlaps;
    };
    const std::uint64_t page1 = VdfAddressIndex::keyOf(1, 0x100);
    const Case cases[] = {
        {"none", {}, false},
        {"adjacent", {{0x104, 0x106, 1, nullptr}, {0x100, 0x104, 0, nullptr}}, false},
        {"same start", {{0x100, 0x101, 0, nullptr}, {0x100, 0x104, 1, nullptr}}, true},
        {"last byte", {{0x100, 0x104, 0, nullptr}, {0x103, 0x105, 1, nullptr}}, true},
        // A long first one reaches past a short one to a third.
        {"past a gap",
         {{0x100, 0x110, 0, nullptr}, {0x120, 0x121, 1, nullptr}, {0x108, 0x109, 2, nullptr}},
         true},
        {"other page", {{0x100, 0x104, 0, nullptr}, {page1, page1 + 4, 1, nullptr}}, false},
    };
    for (const Case& c : cases) {
        VdfAddressIndex index;
        index.build(c.entries);
        EXPECT_EQ(index.hasOverlaps(), c.overlaps) << c.what;
        index.clear();
        EXPECT_FALSE(index.hasOverlaps()) << c.what;
    }
    Vdf vdf;
    Parameter* a = vdf.createParameter();
    a->setAddress(0x100, 4);
    Parameter* b = vdf.createParameter();
    b->setAddress(0x104, 2);
    EXPECT_FALSE(vdf.hasOverlappingObjects());
    b->setAddress(0x103, 2);
    EXPECT_TRUE(vdf.hasOverlappingObjects());
}

TEST(VdfAddressIndexTest, BitFieldsShareBitsOnlyWithCommonMaskBits)
{
    Vdf vdf;
    Option* low = vdf.createOption();
    low->setAddress(0x10, 1);
    low->setMask(0x0F);
    Option* high = vdf.createOption();
    high->setAddress(0x10, 1);
    high->setMask(0xF0);
    Option* whole = vdf.createOption();
    whole->setAddress(0x10, 1);
    EXPECT_FALSE(low->sharesBitsWith(*high));
    EXPECT_TRUE(low->sharesBitsWith(*whole));
    EXPECT_FALSE(low->sharesBitsWith(*low));
}

} // namespace
