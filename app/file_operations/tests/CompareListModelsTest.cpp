/*
 * Checks the texts and the sort order that the compare lists show for single values, tables and
 * maps. Objects are made on a definition with its calibration in memory, bytes are poked at their
 * addresses, and the text functions read them back through the object. Small tables and maps are
 * written out value by value, larger ones give a placeholder. Sorting goes through the list model,
 * which is handed row numbers to arrange.
 */
#include "app/file_operations/CompareListModels.h"

#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <gtest/gtest.h>

#include <string>

namespace txcore {
namespace compare_list_models_test {

using vellora::Var;

// The definition is declared before the calibration because the calibration is built with its
// address. The constructor body attaches the two once both exist.
struct Objects
{
    Objects() { vdf.attachCalibration(&cal); }
    vellora::Table* table(int length)
    {
        vellora::Table* t = vdf.createTable();
        t->setName("t");
        t->setDataType(11);
        t->setAddress(0x100, 1);
        t->xAxis().setCount(length);
        return t;
    }
    // Maps start at 0x800, clear of the tables at 0x100, so even a table of 257 entries does not
    // read the bytes poked for a map.
    vellora::Map* map(int columns, int rows)
    {
        vellora::Map* m = vdf.createMap();
        m->setName("m");
        m->setDataType(11);
        m->setAddress(0x800, 1);
        m->axisObject(0).setCount(columns);
        m->axisObject(1).setCount(rows);
        return m;
    }
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
};

TEST(CompareListModelsTest, ValueTexts)
{
    Objects o;
    for (std::uint32_t i = 0; i < 6; ++i)
        o.cal.poke(0x800 + i, {std::uint8_t(i + 1)});
    // First axis fastest in memory order: (0,0)=1, (0,1)=2, ... the
    // second axis's index chooses the line.
    const std::string map = objectValueText(*o.map(3, 2)).toStdString();
    // Each of the two lines ends in a newline, the last one included, so the count is 2 and not 1.
    EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 2);
    EXPECT_EQ(map.back(), '\n');
    EXPECT_EQ(objectValueText(*o.table(3)).toStdString(), "0, 0, 0");
    // 256 entries are still written out, with 255 commas between them; one more gives the
    // placeholder. The 16 x 17 map has 272 cells and gets its placeholder too.
    const std::string full = objectValueText(*o.table(256)).toStdString();
    EXPECT_EQ(std::count(full.begin(), full.end(), ','), 255);
    EXPECT_EQ(objectValueText(*o.table(257)).toStdString(), "{Table}");
    EXPECT_EQ(objectValueText(*o.map(16, 17)).toStdString(), "{Map}");
    vellora::Option* option = o.vdf.createOption();
    option->setName("Idle");
    option->setDataType(11);
    option->setAddress(0x20, 1);
    o.cal.poke(0x20, {42});
    EXPECT_EQ(objectValueText(*option).toStdString(), "42");
    EXPECT_EQ(objectNameText(*option).toStdString(), "Option: Idle");
}

TEST(CompareListModelsTest, MapLinesFollowTheSecondAxis)
{
    Objects o;
    vellora::Map* m = o.map(2, 3);
    for (std::uint32_t i = 0; i < 6; ++i)
        o.cal.poke(0x800 + i, {std::uint8_t(i + 1)});
    std::string expected;
    // The expected text is built from valueText() per cell, so it holds whatever the memory order
    // is: three lines of two values, the first axis running along the line.
    for (std::uint32_t j = 0; j < 3; ++j) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            if (i)
                expected += ", ";
            expected += m->valueText(vellora::SiteIndex{2, {i, j, 0}}).toStdString();
        }
        expected += "\n";
    }
    EXPECT_EQ(objectValueText(*m).toStdString(), expected);
}

// Equal names (ignoring case) keep their order, ascending and descending.
TEST(CompareListModelsTest, SortingIsStable)
{
    Objects o;
    std::vector<vellora::MetaObject*> objects;
    for (const char* name : {"b", "A", "a", "B"}) {
        vellora::Option* option = o.vdf.createOption();
        option->setName(name);
        objects.push_back(option);
    }
    korr::RCPtr<EcuObjectListModel> model(new EcuObjectListModel);
    for (vellora::MetaObject* object : objects)
        model->append(object);
    const auto names = [&](const std::vector<int>& rows) {
        std::string out;
        for (int row : rows)
            out += model->at(row)->name().toStdString();
        return out;
    };
    std::vector<int> rows = {0, 1, 2, 3};
    // Rows become 0, 3, 1, 2. Reversing an ascending result would give "BbaA" instead, with the
    // equal names swapped.
    model->sort(model.get(), rows, 0, korr::ModelSortMode::Descending);
    EXPECT_EQ(names(rows), "bBAa");
    // This sort starts from the order the descending one left, where "A" is still before "a" and
    // "b" before "B".
    model->sort(model.get(), rows, 0, korr::ModelSortMode::Ascending);
    EXPECT_EQ(names(rows), "AabB");
    EXPECT_EQ(model->columnTitle(0).toStdString(), "Name");
    EXPECT_EQ(model->columnTitle(1).toStdString(), "Value");
}

} // namespace compare_list_models_test
} // namespace txcore
