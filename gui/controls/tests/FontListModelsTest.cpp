/*
 * Checks two row models, one of styles and one of faces: which roles return a row's text, how a
 * style model orders a vector of row numbers, and how findRowByText keeps to a span of rows. The
 * three tests each load the same four styles in the order Normal, Bold, Italic, Bold Italic, so
 * row 3 is Bold Italic throughout.
 */
#include "gui/controls/FontListModels.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace korr::gui::wx {
namespace {

// A single reset after the last push announces the finished list.
void fill(FontStyleModel& model)
{
    for (const FontStyle& s : fontDialogStyles())
        model.items().push_back(s);
    model.emitReset();
}

std::vector<String> texts(const FontStyleModel& model, const std::vector<int>& rows)
{
    std::vector<String> out;
    for (int row : rows)
        out.push_back(model.text(ModelIndex(row, 0), DisplayRole));
    return out;
}

TEST(FontListModelsTest, RowsAnswerTheirTextForDisplayRolesOnly)
{
    FontStyleModel styles;
    fill(styles);
    EXPECT_EQ(styles.text(ModelIndex(3, 0), DisplayRole), String("Bold Italic"));
    EXPECT_EQ(styles.text(ModelIndex(3, 0), SecondTextRole), String("Bold Italic"));
    EXPECT_EQ(styles.text(ModelIndex(3, 0), HintRole), String());
    // Row 4 is one past the last style and gives an empty text instead of an error.
    EXPECT_EQ(styles.text(ModelIndex(4, 0), DisplayRole), String());

    FontFaceModel faces;
    faces.items().push_back(String("Serif"));
    EXPECT_EQ(faces.text(ModelIndex(0, 0), DisplayRole), String("Serif"));
    EXPECT_EQ(faces.text(ModelIndex(0, 0), HintRole), String());
}

TEST(FontListModelsTest, StylesSortByTextAndOtherModesKeepTheOrder)
{
    FontStyleModel styles;
    fill(styles);
    const struct Case
    {
        ModelSortMode mode;
        std::vector<const char*> expected;
    } cases[] = {
        {ModelSortMode::Ascending, {"Bold", "Bold Italic", "Italic", "Normal"}},
        {ModelSortMode::Descending, {"Normal", "Italic", "Bold Italic", "Bold"}},
        {static_cast<ModelSortMode>(0), {"Normal", "Bold", "Italic", "Bold Italic"}},
        {static_cast<ModelSortMode>(3), {"Normal", "Bold", "Italic", "Bold Italic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // sort permutes this vector in place and leaves the model's items alone, so each case
        // needs a fresh 0, 1, 2, 3. Ascending turns it into 1, 3, 2, 0.
        std::vector<int> rows(4);
        std::iota(rows.begin(), rows.end(), 0);
        styles.sort(nullptr, rows, 0, c.mode);
        std::vector<String> expected(c.expected.begin(), c.expected.end());
        EXPECT_EQ(texts(styles, rows), expected);
    }
}

TEST(FontListModelsTest, FindsWithinTheRowRange)
{
    FontStyleModel styles;
    fill(styles);
    const struct Case
    {
        const char* text;
        // The search covers count rows from start: 2 with 1 looks at row 2 alone and misses Bold
        // Italic in row 3, while 2 with 100 stops at the last row and finds it.
        int start, count;
        bool caseSensitive;
        int row;
    } cases[] = {
        {"Italic", 0, 4, true, 2},        {"italic", 0, 4, true, -1},
        {"italic", 0, 4, false, 2},       {"Normal", 1, 3, true, -1},
        {"Bold", 4, 4, true, -1},         {"Bold Italic", 2, 1, true, -1},
        {"Bold Italic", 2, 100, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ModelIndex found =
            findRowByText(styles, String(c.text), c.start, c.count, c.caseSensitive);
        EXPECT_EQ(found.isValid() ? found.row() : -1, c.row);
    }
}

} // namespace
} // namespace korr::gui::wx
