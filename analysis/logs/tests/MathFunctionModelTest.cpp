// The function list as the formula editor's menus and tips read it: the
// signature and help by role, rows that refuse edits, sorting by signature
// and the search by text.
#include "analysis/logs/MathFunctionModel.h"
#include "analysis/logs/MathInfo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumo;

namespace {

MathFunctionRef function(const char* name, const char* signature, const char* help)
{
    return MathFunctionRef(
        new MathFunction(korr::String(name), korr::String(signature), 1, korr::String(help)));
}

// "b(x)", "A(x)", "ab(x)" in this order.
void fill(ConstMathFunctionModel& model)
{
    // The rows are deliberately out of alphabetical order, and the last has an empty help text;
    // the tests below rely on both.
    model.append(function("b", "b(x)", "Bee."));
    model.append(function("A", "A(x)", "Ay."));
    model.append(function("ab", "ab(x)", ""));
}

// Takes row numbers because sorting rearranges a list of rows and leaves the model as it was.
// Reading the text back turns that list into something a failed check can show.
std::vector<korr::String> signaturesIn(const ConstMathFunctionModel& model,
                                       const std::vector<int>& rows)
{
    std::vector<korr::String> out;
    for (int row : rows)
        out.push_back(model.text(korr::ModelIndex(row, 0), korr::DisplayRole));
    return out;
}

} // namespace

TEST(ConstMathFunctionModel, answersSignatureAndHelpOnlyForRolesFiveAndSix)
{
    ConstMathFunctionModel model;
    fill(model);
    ASSERT_EQ(model.columnCount(), 1);
    const korr::ModelIndex first(0, 0);
    EXPECT_EQ(model.text(first, 5), "b(x)");
    EXPECT_EQ(model.text(first, 6), "Bee.");
    // An empty help stays empty (no fall-back to the signature).
    EXPECT_EQ(model.text(korr::ModelIndex(2, 0), 6), "");
    // Other roles give an empty text instead of falling back to the signature, so a view asking
    // for one of them shows nothing.
    for (int role : {0, 4, 7, 8, 13, 14, 17})
        EXPECT_EQ(model.text(first, role), "") << "role " << role;
    EXPECT_TRUE(model.data(first, korr::ValueRole).isEmpty());
}

TEST(ConstMathFunctionModel, refusesEveryEdit)
{
    ConstMathFunctionModel model;
    fill(model);
    int changes = 0;
    auto connection =
        model.changed.connect([&](const korr::ModelSelection&, const korr::Model*) { ++changes; });
    for (int role : {5, 6, 13})
        EXPECT_FALSE(model.setData(korr::ModelIndex(0, 0), korr::Variant(korr::String("z")), role));
    // Row 3 is one past the end of the three rows, and is refused by the return value like the
    // valid row above.
    EXPECT_FALSE(model.setData(korr::ModelIndex(3, 0), korr::Variant(korr::String("z")), 5));
    EXPECT_EQ(model.text(korr::ModelIndex(0, 0), 5), "b(x)");
    EXPECT_EQ(model.count(), 3);
    EXPECT_EQ(changes, 0);
    connection.disconnect();
}

// Both slots write to one vector, which fixes the order between the two signals as well as their
// number. A reset is a changed signal with an empty selection. Each append gives its own pair, so
// three rows make six events.
TEST(ConstMathFunctionModel, appendAnnouncesTheRowThenAReset)
{
    ConstMathFunctionModel model;
    std::vector<std::string> events;
    auto inserted = model.rowsInserted.connect([&](const korr::ModelIndex&, int first, int last) {
        events.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
    });
    auto reset =
        model.changed.connect([&](const korr::ModelSelection& selection, const korr::Model*) {
            events.push_back(selection.isEmpty() ? "reset" : "changed");
        });
    fill(model);
    EXPECT_EQ(events, (std::vector<std::string>{"inserted 0-0", "reset", "inserted 1-1", "reset",
                                                "inserted 2-2", "reset"}));
    inserted.disconnect();
    reset.disconnect();
}

TEST(ConstMathFunctionModel, sortsBySignatureIgnoringCaseAndOnlyForTheTwoOrders)
{
    ConstMathFunctionModel model;
    fill(model);
    struct Case
    {
        korr::ModelSortMode mode;
        std::vector<korr::String> expected;
    };
    // Ignoring case, A(x) comes before ab(x) because the bracket sorts before the letter b. None
    // and the out-of-range mode 7 must leave the rows as they were given.
    const Case cases[] = {
        {korr::ModelSortMode::Ascending, {"A(x)", "ab(x)", "b(x)"}},
        {korr::ModelSortMode::Descending, {"b(x)", "ab(x)", "A(x)"}},
        {korr::ModelSortMode::None, {"b(x)", "A(x)", "ab(x)"}},
        {static_cast<korr::ModelSortMode>(7), {"b(x)", "A(x)", "ab(x)"}},
    };
    for (const Case& c : cases) {
        // Starts from the model's own order for each case, so an earlier sort can't hide a mode
        // that does nothing.
        std::vector<int> rows{0, 1, 2};
        static_cast<const korr::ModelSortPolicy&>(model).sort(nullptr, rows, 0, c.mode);
        EXPECT_EQ(signaturesIn(model, rows), c.expected) << int(c.mode);
    }
    // Equal up to the end of the shorter text: the shorter first.
    ConstMathFunctionModel prefixes;
    prefixes.append(function("f", "f(x, y)", ""));
    prefixes.append(function("f", "F(x", ""));
    std::vector<int> rows{0, 1};
    prefixes.sort(nullptr, rows, 0, korr::ModelSortMode::Ascending);
    // "F(x" matches the start of "f(x, y)" once case is ignored, and being shorter it comes first,
    // so row 1 moves ahead of row 0.
    EXPECT_EQ(rows, (std::vector<int>{1, 0}));
}

// The added a(x) in row 3 differs from A(x) in row 1 only by case. An exact search for a(x)
// therefore finds row 3, while one ignoring case stops at row 1. Inexact means ignoring case, not
// matching a part: "b(x" finds nothing. A role without text, such as 8, finds nothing either.
TEST(ConstMathFunctionModel, findsTheFirstRowExactlyOrIgnoringCase)
{
    ConstMathFunctionModel model;
    fill(model);
    model.append(function("a", "a(x)", "Ay."));
    struct Case
    {
        const char* text;
        int role;
        bool exact;
        int row; // -1: none
    };
    const Case cases[] = {
        {"A(x)", 5, true, 1},  {"a(x)", 5, true, 3},  {"a(x)", 5, false, 1},
        {"B(X)", 5, true, -1}, {"B(X)", 5, false, 0}, {"AY.", 6, false, 1},
        {"Ay.", 6, true, 1},   {"b(x", 5, false, -1}, {"b(x)", 8, false, -1},
    };
    for (const Case& c : cases) {
        const korr::ModelIndex found = model.findText(korr::String(c.text), c.role, c.exact);
        if (c.row < 0) {
            EXPECT_FALSE(found.isValid()) << c.text;
        } else {
            EXPECT_EQ(found.row(), c.row) << c.text;
            EXPECT_EQ(found.column(), 0);
        }
    }
}

// Passing null does not clear the model: the information goes on using the one set before. The
// inner block destroys the information first, so the last check shows that the shared model
// outlives it with its three rows intact.
TEST(MathInfo, looksCallsUpInAnotherSharedModel)
{
    korr::RCPtr<ConstMathFunctionModel> shared(new ConstMathFunctionModel);
    fill(*shared);
    {
        korr::RCPtr<MathInfo> info(new MathInfo);
        info->setFunctionModel(shared);
        EXPECT_EQ(&info->functionModel(), shared.get());
        info->setFunctionModel(nullptr);
        EXPECT_EQ(&info->functionModel(), shared.get());
    }
    // The information took its own reference and gave it back.
    EXPECT_EQ(shared->count(), 3);
}
