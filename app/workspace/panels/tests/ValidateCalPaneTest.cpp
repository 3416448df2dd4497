// The calibration checker over a real session: which objects it lists, how a
// change of calibration bytes rechecks only the rows it touches, and how the
// rows hide and sort.
#include "app/workspace/panels/ValidateCalPane.h"

#include "app/workspace/panels/tests/PanelsFixture.h"
#include "core/models/proxies/ModelProxyHide.h"
#include "core/models/proxies/ModelProxySort.h"
#include "ecu/objects/ComType.h"

#include <gtest/gtest.h>

namespace panelstest {

using korr::String;
using txcore::ValidateCalPane;
using vellora::Var;

class ValidateCalPaneTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        inside = addLimited("inside", sessiontest::kCalStart + 0x20, 5);
        above = addLimited("above", sessiontest::kCalStart + 0x21, 20);
        vellora::ComType* unaddressed = addLimited("unaddressed", 0, 0);
        unaddressed->setAddress(vellora::EcuDataRef::kNoAddress, 1);
        // A table whose third value lies beyond the upper limit.
        table = addTable("table", sessiontest::kCalStart + 0x40, 4);
        table->setExtendedRawRange(0, 10);
        for (int i = 0; i < 4; ++i)
            table->setRaw(Var::ofDouble(i == 2 ? 11 : 1), i, ecu);
    }
    vellora::ComType* addLimited(const char* name, std::uint32_t address, double value)
    {
        vellora::Parameter* parameter = vdf->createParameter();
        parameter->setName(String(name));
        parameter->setDataType(11);
        parameter->setAddress(address, 1);
        parameter->setExtendedRawRange(0, 10);
        if (address)
            parameter->setRaw(Var::ofDouble(value), 0, ecu);
        return parameter;
    }
    ValidateCalPane* makePane()
    {
        auto* pane = dynamic_cast<ValidateCalPane*>(
            korr::ViewRegistry::instance().makeView(String("ValidateCalPane"), frame));
        EXPECT_NE(pane, nullptr);
        pane->setSession(session.get());
        return pane;
    }
    // The shown rows' "Name" and "Valid?" texts.
    static std::vector<std::string> shown(ValidateCalPane& pane)
    {
        std::vector<std::string> rows;
        korr::Model& model = pane.sortProxy();
        for (int row = 0; row < model.rowCount(); ++row)
            rows.push_back(model.text(model.index(row, 0), korr::DisplayRole).toStdString() +
                           "=" + model.text(model.index(row, 2), korr::DisplayRole).toStdString());
        return rows;
    }

    vellora::ComType* inside = nullptr;
    vellora::ComType* above = nullptr;
    vellora::Table* table = nullptr;
};

TEST_F(ValidateCalPaneTest, ListsTheAddressedObjectsWithExtendedLimits)
{
    ValidateCalPane* pane = makePane();
    pane->setHideValid(false);
    EXPECT_EQ(shown(*pane), (std::vector<std::string>{"inside=Yes", "above=No", "table=No"}))
        << "objects without limits (trim) or without address are left out";
    korr::Model& model = pane->model();
    EXPECT_EQ(model.text(model.index(0, 3), korr::DisplayRole), String("0"));
    EXPECT_EQ(model.text(model.index(0, 4), korr::DisplayRole), String("10"));
    txcore::ViewObjectList objects;
    pane->collectObjects(objects);
    EXPECT_EQ(objects, (txcore::ViewObjectList{inside, above, table}));
    txcore::ViewObjectList parameters;
    pane->collectReferencedObjects(parameters);
    EXPECT_EQ(parameters, (txcore::ViewObjectList{inside, above}));

    // Hidden by default: only the invalid rows show.
    pane->setHideValid(true);
    EXPECT_EQ(shown(*pane), (std::vector<std::string>{"above=No", "table=No"}));
}

TEST_F(ValidateCalPaneTest, AByteChangeRechecksOnlyItsRowsAndHiddenRowsFollowTheirValues)
{
    ValidateCalPane* pane = makePane();
    const std::uint64_t before = pane->checksRun();
    above->setRaw(Var::ofDouble(7), 0, ecu);
    EXPECT_EQ(pane->checksRun() - before, 1u) << "only the row of the changed byte";
    EXPECT_EQ(shown(*pane), (std::vector<std::string>{"table=No"}));

    table->setRaw(Var::ofDouble(3), 2, ecu);
    EXPECT_TRUE(shown(*pane).empty());
    inside->setRaw(Var::ofDouble(200), 0, ecu);
    EXPECT_EQ(shown(*pane), (std::vector<std::string>{"inside=No"})) << "back when invalid";
    EXPECT_EQ(pane->checksRun() - before, 3u);
}

TEST_F(ValidateCalPaneTest, SortingByValidPutsNoFirstAndKeepsTheSelection)
{
    ValidateCalPane* pane = makePane();
    pane->setHideValid(false);
    pane->grid()->setRootSelection(korr::ModelSelection(korr::ModelIndex(0, 0)));
    pane->sortBy(2, 1);
    EXPECT_EQ(shown(*pane), (std::vector<std::string>{"above=No", "table=No", "inside=Yes"}));
    ASSERT_FALSE(pane->grid()->rootSelection().isEmpty());
    EXPECT_EQ(pane->grid()->rootSelection().first().row(), 0) << "\"inside\" stays selected";
    pane->sortBy(2, 2);
    EXPECT_EQ(shown(*pane).front(), "inside=Yes");
}

TEST_F(ValidateCalPaneTest, FollowsTheCalibrationOfTheEcu)
{
    ValidateCalPane* pane = makePane();
    pane->setHideValid(false);
    // Without a calibration every row is invalid.
    ecu->attachCalibration(nullptr);
    EXPECT_EQ(shown(*pane), (std::vector<std::string>{"inside=No", "above=No", "table=No"}));
    // A new calibration (all zero) rebuilds the list.
    ecu->attachCalibration(std::make_shared<vellora::Calibration>(*vdf));
    EXPECT_EQ(shown(*pane), (std::vector<std::string>{"inside=Yes", "above=Yes", "table=Yes"}));
    // The definition's coming reset clears the rows that point into it.
    ecu->definitionAboutToReset.emit();
    EXPECT_EQ(pane->model().rowCount(), 0);
}

} // namespace panelstest
