#include "core/units/UnitQuantity.h"

#include "core/foundation/archive/Archive.h"
#include "core/models/properties/testsupport/PropertyTestSupport.h"
#include "core/units/UnitSystem.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace korr;
using namespace korr::units;

namespace {

std::unique_ptr<UnitQuantity> quantity(const char* name, const char* displayName = "")
{
    UnitQuantityData data;
    data.id = name;
    data.name = name;
    data.displayName = displayName;
    return std::make_unique<UnitQuantity>(data);
}

} // namespace

TEST(UnitQuantity, CopiesTakeTheDataButNotTheConnections)
{
    auto original = quantity("pressure", "Pressure");
    original->attributes["base"] = "kPa";
    int calls = 0;
    original->changed.connect([&] { ++calls; });

    UnitQuantity copy(*original);
    EXPECT_EQ(copy.shownName(), "Pressure");
    EXPECT_EQ(copy.attributes.at("base"), "kPa");
    copy.emitReset();
    EXPECT_EQ(calls, 0);

    UnitQuantity assigned;
    int assignedCalls = 0;
    assigned.changed.connect([&] { ++assignedCalls; });
    assigned = *quantity("length");
    EXPECT_EQ(assigned.name, "length");
    assigned.emitReset();
    EXPECT_EQ(assignedCalls, 1);
    EXPECT_EQ(calls, 0);
}

TEST(UnitsModel, ShowsAndSortsByTheShownName)
{
    UnitsModel model;
    model.items().push_back(quantity("speed"));
    model.items().push_back(quantity("angle", "Zenith angle"));
    model.items().push_back(quantity("Length"));
    EXPECT_EQ(model.text(ModelIndex(1, 0), DisplayRole), "Zenith angle");
    EXPECT_EQ(model.text(ModelIndex(0, 0), SecondTextRole), "speed");
    std::vector<int> rows{0, 1, 2};
    model.sort(&model, rows, 0, ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{2, 0, 1}));

    // Moving rows keeps each row's record data.
    EXPECT_TRUE(model.moveRows(ModelSelection(ModelIndex(1, 0), ModelIndex(2, 0)), -1));
    EXPECT_EQ(model.text(ModelIndex(0, 0), DisplayRole), "Zenith angle");
    EXPECT_EQ(model.text(ModelIndex(2, 0), DisplayRole), "speed");
}

TEST(UnitsModel, CopiesHoldTheirOwnQuantities)
{
    UnitsModel source;
    source.items().push_back(quantity("speed"));
    source.items().push_back(quantity("mass"));
    int calls = 0;
    source.changed.connect([&] { ++calls; });

    UnitsModel copy(source);
    ASSERT_EQ(copy.rowCount(), 2);
    source.items()[0].name = "changed";
    EXPECT_EQ(copy.items()[0].name, "speed");
    copy.emitReset();
    EXPECT_EQ(calls, 0);

    UnitsModel assigned;
    assigned.items().push_back(quantity("time"));
    assigned = source;
    EXPECT_EQ(assigned.rowCount(), 2);
    EXPECT_EQ(assigned.items()[0].name, "changed");
    const UnitsModel& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.rowCount(), 2);
    EXPECT_EQ(calls, 0);
}

namespace {

UnitsModel modelOf(std::initializer_list<const char*> names)
{
    UnitsModel model;
    for (const char* name : names)
        model.items().push_back(quantity(name));
    return model;
}

} // namespace

TEST(UnitRecordsArchive, BinaryArchivesCarryNeitherMapsNorAliases)
{
    std::map<String, String> attributes{{"base", "kPa"}};
    std::list<String> aliases{"psi", "lbf/in2"};
    std::stringstream bytes;
    {
        Archive out(static_cast<std::ostream&>(bytes), ArchiveWrite);
        EXPECT_FALSE(transferAttributeMap(out, L"attributes", attributes));
        EXPECT_FALSE(transferAliases(out, aliases));
    }
    EXPECT_TRUE(bytes.str().empty());

    Archive in(static_cast<std::istream&>(bytes), ArchiveRead);
    EXPECT_FALSE(transferAttributeMap(in, L"attributes", attributes));
    EXPECT_FALSE(transferAliases(in, aliases));
    EXPECT_EQ(attributes.size(), 1u);
    EXPECT_EQ(aliases.size(), 2u);
}

TEST(UnitRecordsArchive, TextArchivesRoundTrip)
{
    UnitsModel model = modelOf({"pressure", "length"});
    model.items()[0].description = "Force per area";
    model.items()[0].attributes["base"] = "kPa";
    std::list<String> aliases{"psi"};

    korr::testing::ArchiveNode root;
    {
        korr::testing::TreeArchive out(root, false);
        EXPECT_TRUE(transferUnitsModel(out, L"units", model));
        EXPECT_TRUE(transferAliases(out, aliases));
    }
    const korr::testing::ArchiveNode* units = root.child("units");
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->children.size(), 2u);
    // Empty descriptions and attribute maps are left out.
    EXPECT_EQ(units->children[1]->attributes.count("description"), 0u);
    EXPECT_EQ(units->children[1]->child("attributes"), nullptr);
    ASSERT_NE(root.child("aliases"), nullptr);

    UnitsModel loaded = modelOf({"stale"});
    std::list<String> loadedAliases{"old", "older"};
    int resets = 0;
    loaded.changed.connect([&] { ++resets; });
    korr::testing::TreeArchive in(root, true);
    EXPECT_TRUE(transferUnitsModel(in, L"units", loaded));
    EXPECT_TRUE(transferAliases(in, loadedAliases));
    EXPECT_FALSE(transferAttributeMap(in, L"attributes", loaded.items()[0].attributes));
    ASSERT_EQ(loaded.count(), 2);
    EXPECT_EQ(loaded.items()[0].id, "pressure");
    EXPECT_EQ(loaded.items()[0].description, "Force per area");
    EXPECT_EQ(loaded.items()[0].attributes.at("base"), "kPa");
    EXPECT_EQ(loaded.items()[1].name, "length");
    EXPECT_EQ(loadedAliases, std::list<String>{"psi"});
    EXPECT_EQ(resets, 1);
}

TEST(UnitSystemTest, CopiesTheModelsAndTheConnections)
{
    auto system = std::make_shared<UnitSystem>();
    system->quantities = modelOf({"pressure"});
    system->predefined = modelOf({"bar", "psi"});
    system->custom = modelOf({"mine"});
    int notified = 0;
    system->changed.connect([&] { ++notified; });

    auto copy = std::make_shared<UnitSystem>(*system);
    EXPECT_EQ(copy->quantities.count(), 1);
    EXPECT_EQ(copy->predefined.items()[1].name, "psi");
    EXPECT_EQ(copy->custom.items()[0].name, "mine");
    copy->changed();
    EXPECT_EQ(notified, 1);

    // The copy holds records of its own.
    system->predefined.items()[1].name = "changed";
    EXPECT_EQ(copy->predefined.items()[1].name, "psi");
}
