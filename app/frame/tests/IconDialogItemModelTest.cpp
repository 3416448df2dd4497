// The icon picker's entry list: its texts and flags, the append row, and
// removing, moving, sorting and finding entries.
#include "app/frame/IconDialog.h"

#include "core/models/model/ModelSelection.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace icondialogitemmodeltest {

using korr::ModelIndex;
using korr::ModelSelection;
using korr::String;
using txcore::IconDialogItem;
using txcore::IconDialogItemModel;

// Edits to the picker's entry list are checked here without opening a window. The fixture fills
// the list with four custom entries whose row numbers the tests rely on: beta 0, Alpha 1, delta 2,
// gamma 3. Each test changes or queries the model and then compares either the names read back in
// row order or the row numbers that the model's insert and remove signals reported. Where several
// cases need the same starting order, each gets a model of its own.
IconDialogItem custom(const char* name)
{
    return IconDialogItem(IconDialogItem::Custom, String(name), txcore::IconDialogSizes::Small);
}

class IconDialogItemModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"beta.png", "Alpha.png", "delta.png", "gamma.png"})
            model.append(custom(name));
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const IconDialogItem& item : model.items())
            out.push_back(item.name().toUtf8());
        return out;
    }
    // Rows go in as listed and are not checked against the model, so a test can name them out of
    // order or name rows that do not exist.
    static ModelSelection rows(std::initializer_list<int> list)
    {
        ModelSelection selection;
        for (int row : list)
            selection.add(ModelIndex(row, 0));
        return selection;
    }

    IconDialogItemModel model;
};

TEST_F(IconDialogItemModelTest, TextsAndFlagsOfValidRowsOnly)
{
    EXPECT_EQ(model.rowCount(), 4);
    // With four entries the valid rows are 0 to 3. Row 4 has no flags, although setData() accepts
    // it as the place to append.
    EXPECT_EQ(model.flags(ModelIndex(0, 0)).bits(), 5u);
    EXPECT_EQ(model.flags(ModelIndex(4, 0)).bits(), 0u);
    EXPECT_EQ(model.flags(ModelIndex(-1, 0)).bits(), 0u);
    EXPECT_EQ(model.text(ModelIndex(1, 0), korr::DisplayRole),
              txcore::iconDisplayName("Alpha.png"));
    EXPECT_EQ(model.text(ModelIndex(1, 0), korr::SecondTextRole), "Alpha.png");
    for (int role : {korr::HintRole, korr::ValueRole, korr::IdentifierTextRole})
        EXPECT_EQ(model.text(ModelIndex(1, 0), role), "") << role;
    EXPECT_EQ(model.text(ModelIndex(9, 0), korr::DisplayRole), "");
}

TEST_F(IconDialogItemModelTest, DataOnTheRowAfterTheLastGrowsTheList)
{
    // Stays -1 if the signal never comes, which no real row number could be mistaken for.
    int inserted = -1;
    model.rowsInserted.connect([&](const ModelIndex&, int first, int) { inserted = first; });
    (void)model.setData(ModelIndex(4, 0), korr::Variant(String("x")), korr::DisplayRole);
    // An assertion that stops the test, because at(4) below needs the fifth entry to exist.
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(inserted, 4);
    EXPECT_EQ(model.at(4).kind(), IconDialogItem::None);
    // Further out is no row at all.
    EXPECT_FALSE(model.setData(ModelIndex(7, 0), korr::Variant(String("x")), korr::DisplayRole));
    EXPECT_EQ(model.rowCount(), 5);
}

TEST_F(IconDialogItemModelTest, InsertBeforeARowOrAtTheEnd)
{
    // Row 1 pushes Alpha and the rest down by one. 99 lies past the end and -1 is negative, and
    // both append: last.png lands on row 5, then end.png on row 6.
    model.insertItem(1, custom("new.png"));
    model.insertItem(99, custom("last.png"));
    model.insertItem(-1, custom("end.png"));
    EXPECT_EQ(names(), (std::vector<std::string>{"beta.png", "new.png", "Alpha.png", "delta.png",
                                                 "gamma.png", "last.png", "end.png"}));
}

TEST_F(IconDialogItemModelTest, RemovingASelectionGoesFromTheHighestRow)
{
    std::vector<int> removed;
    model.rowsRemoved.connect([&](const ModelIndex&, int first, int) { removed.push_back(first); });
    EXPECT_FALSE(model.removeRow(4));
    EXPECT_TRUE(removed.empty());
    // Each removal shifts the rows below it up, so working downwards keeps the remaining row
    // numbers valid: 3, 2, then 0 leaves the old row 1, Alpha. Row 17 does not exist and is passed
    // over without a signal.
    EXPECT_TRUE(model.removeRows(rows({0, 3, 2, 17})));
    EXPECT_EQ(removed, (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(names(), std::vector<std::string>{"Alpha.png"});
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(IconDialogItemModelTest, MovesStayInsideTheList)
{
    const std::vector<std::string> before = names();
    struct Case
    {
        std::initializer_list<int> selected;
        int direction;
        bool moved;
        std::vector<std::string> after;
    };
    // A move is all or nothing: with rows 0 and 1 going up, row 1 stays too because row 0 has no
    // room. In the last case beta changes places with Alpha and delta with gamma, as the two
    // selected rows are not adjacent.
    const Case cases[] = {
        // Off either end: nothing moves.
        {{0, 1}, -1, false, before},
        {{2, 3}, +1, false, before},
        {{1, 2}, -1, true, {"Alpha.png", "delta.png", "beta.png", "gamma.png"}},
        {{0, 2}, +1, true, {"Alpha.png", "beta.png", "gamma.png", "delta.png"}},
    };
    for (const Case& c : cases) {
        // A fresh model for each case also leaves the fixture's own in its first order for the
        // moveRowsTo() checks below.
        IconDialogItemModel m;
        for (const std::string& name : before)
            m.append(custom(name.c_str()));
        EXPECT_EQ(m.moveRows(rows(c.selected), c.direction), c.moved);
        std::vector<std::string> after;
        for (const IconDialogItem& item : m.items())
            after.push_back(item.name().toUtf8());
        EXPECT_EQ(after, c.after);
    }
    // To a row, keeping their order; a negative target is the end.
    EXPECT_EQ(model.moveRowsTo(rows({2, 0}), -1), 2);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"Alpha.png", "gamma.png", "beta.png", "delta.png"}));
    // No selected row exists, so nothing can move and -1 comes back.
    EXPECT_EQ(model.moveRowsTo(rows({9}), 0), -1);
}

TEST_F(IconDialogItemModelTest, SortsAndFindsByTheLabelIgnoringCase)
{
    // Sorting rearranges this list of row numbers and leaves the entries where they are, which is
    // why delta is still found on row 2 after the descending sort.
    std::vector<int> order{0, 1, 2, 3};
    model.sort(nullptr, order, 0, korr::ModelSortMode::Ascending);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 3})) << "Alpha, beta, delta, gamma";
    model.sort(nullptr, order, 0, korr::ModelSortMode::Descending);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 0, 1}));

    const String label = txcore::iconDisplayName("delta.png");
    EXPECT_EQ(model.findText(label, korr::DisplayRole, true).row(), 2);
    EXPECT_EQ(model.findText(label.Upper(), korr::DisplayRole, false).row(), 2);
    // The last argument asks for matching case: the upper-case label is found without it and
    // missed with it.
    EXPECT_FALSE(model.findText(label.Upper(), korr::DisplayRole, true).isValid());
}

} // namespace icondialogitemmodeltest
