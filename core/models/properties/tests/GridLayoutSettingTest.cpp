// A grid's column layout as a setting, and column widths set later.
#include "core/models/properties/GridLayoutSetting.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/SettingsProperty.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>

using namespace korr;

namespace {

// Column widths kept in a map; the layout text lists them in the attribute
// "widths" of "cols" ("0:40 1:75").
class FakeGrid : public IGridColumnLayout, public GuardedObject
{
public:
    std::map<int, int> widths{{0, 40}, {1, 75}};
    int restores = 0;

    String columnLayoutText() const override
    {
        std::string list;
        for (const auto& [column, width] : widths)
            list +=
                (list.empty() ? "" : " ") + std::to_string(column) + ":" + std::to_string(width);
        return String("<?xml version=\"1.0\"?><cols widths=\"" + list + "\"/>");
    }
    void restoreColumns(Archive& archive) override
    {
        String list;
        if (!transferAttribute(archive, L"widths", list))
            throw std::runtime_error("no widths");
        // The widths are collected in a local map and assigned only after the whole list has been
        // read, so a throw on the way leaves both the grid and the restore count as they were.
        std::map<int, int> read;
        std::istringstream in(list.toStdString());
        for (std::string item; in >> item;) {
            const auto colon = item.find(':');
            if (colon == std::string::npos)
                throw std::runtime_error("bad width");
            // For "1:75" the colon is at index 1, so column 1 gets width 75. An item such as
            // "0-40" has no colon and has thrown above.
            read[std::stoi(item.substr(0, colon))] = std::stoi(item.substr(colon + 1));
        }
        widths = read;
        ++restores;
    }
    void applyColWidth(int column, int width) override { widths[column] = width; }
    GuardedObject& lifetime() override { return *this; }
};

TEST(GridLayoutSetting, StoresAndRestoresTheLayoutText)
{
    FakeGrid grid;
    const auto setting = gridLayoutSetting(grid, L"view/gridcols");
    EXPECT_EQ(setting->key(), "view/gridcols");
    const Variant stored = setting->current();
    EXPECT_EQ(stored.toString(), grid.columnLayoutText());

    // Moves the grid away from the stored state, so that the next check can only pass if apply
    // really puts both columns back.
    grid.widths = {{0, 1}};
    setting->apply(stored);
    EXPECT_EQ(grid.widths, (std::map<int, int>{{0, 40}, {1, 75}}));
    EXPECT_EQ(grid.restores, 1);
}

TEST(GridLayoutSetting, TextThatIsNoLayoutLeavesTheGrid)
{
    FakeGrid grid;
    const auto setting = gridLayoutSetting(grid, L"view/gridcols");
    // The texts fail at different stages: some do not parse as XML, "0-40" and the missing
    // attribute make restoreColumns throw, and the last has a well-formed width under the wrong
    // element name. No exception may leave apply, or the loop would end here.
    for (const char* text :
         {"", "not xml <", "<cols widths=\"0-40\"/>", "<cols/>", "<other widths=\"0:1\"/>"}) {
        setting->apply(Variant(text));
        EXPECT_EQ(grid.widths, (std::map<int, int>{{0, 40}, {1, 75}})) << text;
    }
    EXPECT_EQ(grid.restores, 0);
}

TEST(GridLayoutSetting, ColumnWidthIsSetOnALaterTurnWhileTheGridLives)
{
    FakeGrid grid;
    setColWidthLater(grid, 1, 90);
    // Column 2 is not in the map yet. It appears with width 30 once the events are pumped, and
    // until then column 1 still reads 75.
    setColWidthLater(grid, 2, 30);
    EXPECT_EQ(grid.widths.at(1), 75);
    korr::testing::pumpEvents();
    EXPECT_EQ(grid.widths, (std::map<int, int>{{0, 40}, {1, 90}, {2, 30}}));

    // Made on the heap so that it can be destroyed while its width change is still pending.
    auto* gone = new FakeGrid;
    setColWidthLater(*gone, 0, 5);
    delete gone;
    korr::testing::pumpEvents(); // runs the delegate, which finds no grid
}

} // namespace
