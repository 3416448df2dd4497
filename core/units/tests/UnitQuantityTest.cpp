#include "core/units/UnitQuantity.h"

#include <gtest/gtest.h>
#include <memory>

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
