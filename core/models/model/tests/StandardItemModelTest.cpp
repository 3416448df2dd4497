#include "core/models/model/StandardItemModel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace korr;

namespace {

RCPtr<StandardModelItem> item(const char* text, int flags = 7)
{
    return makeRC<StandardModelItem>(String(text), flags);
}

// A row with one cell per text.
RCPtr<StandardModelItem> row(std::initializer_list<const char*> texts, int flags = 7)
{
    auto r = makeRC<StandardModelItem>(flags);
    for (const char* t : texts)
        r->addCell(item(t, flags));
    return r;
}

TEST(StandardModelItemTest, AddressingWithAndWithoutCells)
{
    auto plain = item("plain");
    EXPECT_EQ(plain->dataAt(DisplayRole, 0), Variant("plain"));
    EXPECT_TRUE(plain->dataAt(DisplayRole, 1).isEmpty());
    EXPECT_TRUE(plain->setDataAt(ValueRole, 0, Variant(3)));
    EXPECT_FALSE(plain->setDataAt(ValueRole, 1, Variant(3)));
    plain->setSpan(2);
    EXPECT_EQ(plain->spanAt(0), 2);
    EXPECT_EQ(plain->spanAt(5), 2);

    auto cells = row({"a", "b"});
    cells->cells()[1]->setSpan(3);
    EXPECT_EQ(cells->dataAt(DisplayRole, 1), Variant("b"));
    EXPECT_TRUE(cells->dataAt(DisplayRole, 2).isEmpty());
    EXPECT_TRUE(cells->dataAt(DisplayRole, -1).isEmpty());
    EXPECT_EQ(cells->spanAt(1), 3);
    EXPECT_EQ(cells->spanAt(2), 1);
    EXPECT_TRUE(cells->setDataAt(DisplayRole, 1, Variant("c")));
    EXPECT_EQ(cells->cells()[1]->text(), "c");
    EXPECT_FALSE(cells->setDataAt(DisplayRole, 2, Variant("d")));

    EXPECT_FALSE(plain->isChecked());
    plain->check();
    EXPECT_TRUE(plain->isChecked());
}

TEST(StandardItemModelTest, NewModelHasOneUntitledColumn)
{
    StandardItemModel model;
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.columnTitle(0), "");
    EXPECT_FALSE(model.findText("x", DisplayRole, true).isValid());

    int resets = 0;
    model.changed.connect([&](const ModelSelection& s) { resets += s.isEmpty(); });
    model.setColumnTitles({"Name", "Size"});
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.columnTitle(1), "Size");
    EXPECT_EQ(model.columnTitle(2), "");
    EXPECT_EQ(model.columnHeaderData(ModelIndex(-1, 1), DisplayRole), Variant("Size"));
}

TEST(StandardItemModelTest, CellQueries)
{
    StandardItemModel model;
    model.setColumnTitles({"Name", "Size"});
    auto first = row({"one", "1 KB"}, 0x21);
    first->setRowHint(4);
    model.append(first);
    model.append(item("two"));

    EXPECT_EQ(model.text(ModelIndex(0, 1), DisplayRole), "1 KB");
    EXPECT_EQ(model.text(ModelIndex(1, 1), DisplayRole), "");
    EXPECT_EQ(model.text(ModelIndex(2, 0), DisplayRole), "");
    EXPECT_TRUE(model.data(ModelIndex(-1, 0), DisplayRole).isNull());
    EXPECT_TRUE(model.data(ModelIndex(5, 0), DisplayRole).isEmpty());
    EXPECT_EQ(model.data(ModelIndex(1, 0), DisplayRole), Variant("two"));
    EXPECT_EQ(model.cellData(ModelIndex(0, 1), DisplayRole), Variant("1 KB"));
    EXPECT_EQ(model.flags(ModelIndex(0, 0)).bits(), 0x21u);
    EXPECT_EQ(model.flags(ModelIndex(7, 0)).bits(), 0u);
    EXPECT_EQ(model.rowSpan(ModelIndex(0, 0)), 4);
    EXPECT_EQ(model.rowSpan(ModelIndex(9, 0)), 1);
    EXPECT_EQ(model.columnSpan(ModelIndex(9, 0)), 1);
    EXPECT_EQ(model.columnSpan(ModelIndex(0, 3)), 1);
}

TEST(StandardItemModelTest, SetDataEmitsForTheCellOnly)
{
    StandardItemModel model;
    model.append(item("one"));
    std::vector<ModelSelection> changes;
    model.changed.connect([&](const ModelSelection& s) { changes.push_back(s); });

    EXPECT_TRUE(model.setData(ModelIndex(0, 0), Variant("uno"), DisplayRole));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], ModelSelection(ModelIndex(0, 0)));
    EXPECT_EQ(model.item(0)->text(), "uno");

    // No value in that column, or no row: the list's default, which has
    // nothing to set.
    EXPECT_FALSE(model.setData(ModelIndex(0, 1), Variant("x"), DisplayRole));
    EXPECT_FALSE(model.setData(ModelIndex(4, 0), Variant("x"), DisplayRole));
    EXPECT_EQ(changes.size(), 1u);
}

TEST(StandardItemModelTest, FindTextExactOrIgnoringCase)
{
    StandardItemModel model;
    for (const char* t : {"Alpha", "beta", "BETA"})
        model.append(item(t));
    EXPECT_EQ(model.findText("BETA", DisplayRole, true), ModelIndex(2, 0));
    EXPECT_EQ(model.findText("BETA", DisplayRole, false), ModelIndex(1, 0));
    EXPECT_FALSE(model.findText("gamma", DisplayRole, false).isValid());
}

TEST(StandardItemModelTest, SortAndRemoveRow)
{
    StandardItemModel model;
    model.setColumnTitles({"Name", "Kind"});
    model.append(row({"b", "Y"}));
    model.append(row({"C", "x"}));
    model.append(row({"a", "z"}));
    std::vector<int> rows{0, 1, 2};
    model.sort(&model, rows, 0, ModelSortMode::Ascending);
    EXPECT_EQ(rows, (std::vector<int>{2, 0, 1}));
    model.sort(&model, rows, 1, ModelSortMode::Descending);
    EXPECT_EQ(rows, (std::vector<int>{2, 0, 1}));

    std::vector<std::pair<int, int>> removed;
    model.rowsRemoved.connect(
        [&](const ModelIndex&, int first, int last) { removed.emplace_back(first, last); });
    EXPECT_TRUE(model.removeRow(1));
    EXPECT_FALSE(model.removeRow(5));
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(model.text(ModelIndex(1, 0), DisplayRole), "a");
}

TEST(StandardItemModelTest, SortIgnoresCaseAndTheWholeRowBit)
{
    StandardItemModel model;
    model.setColumnTitles({"Name", "Kind"});
    model.append(row({"Banana", "b"}));
    model.append(row({"apple", "C"}));
    model.append(row({"cherry", "a"}));
    struct Case
    {
        const char* name;
        int column;
        ModelSortMode mode;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"lower-case a before upper-case B", 0, ModelSortMode::Ascending, {1, 0, 2}},
        {"descending", 0, ModelSortMode::Descending, {2, 0, 1}},
        {"no mode keeps the order", 0, ModelSortMode::None, {0, 1, 2}},
        {"another mode keeps the order", 0, static_cast<ModelSortMode>(3), {0, 1, 2}},
        {"second column", 1, ModelSortMode::Ascending, {2, 0, 1}},
        // The column's top bit (a whole-row index) is not part of the column.
        {"whole-row bit", static_cast<int>(0x80000001u), ModelSortMode::Ascending, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> rows{0, 1, 2};
        model.sort(&model, rows, c.column, c.mode);
        EXPECT_EQ(rows, c.rows);
    }
}

struct ItemCell : ui::GridCellRenderInfo
{
    ItemCell(const Model* model, ModelIndex index) : model(model), index(index) {}

    const Model* model;
    ModelIndex index;
};

struct Painter : ui::BitmapCellPainter
{
    static const ItemCell& cellOf(const ui::GridCellRenderInfo& info)
    {
        return static_cast<const ItemCell&>(info);
    }
    const Model* gridModel(const ui::GridCellRenderInfo& info) const override
    {
        return cellOf(info).model;
    }
    ModelIndex cellIndex(const ui::GridCellRenderInfo& info) const override
    {
        return cellOf(info).index;
    }
    bool isSelected(const ui::GridCellRenderInfo&) const override { return false; }
    void drawBackground(ui::GridCellRenderInfo&) override { log.push_back("background"); }
    void drawImage(ui::GridCellRenderInfo&, const Variant& image) override
    {
        log.push_back("image " + image.toString().toStdString());
    }
    void drawContent(ui::GridCellRenderInfo&) override { log.push_back("text"); }
    int contentWidth(ui::GridCellRenderInfo&) override { return 50; }
    int imageWidth(const Variant&) const override { return 16; }
    int margin() const override { return marginValue; }

    std::vector<std::string> log;
    int marginValue = 0;
    ui::BitmapCellPainterHook::Scope installed{this};
};

TEST(StandardItemModelTest, RendererDrawsTheIconBeforeTheText)
{
    Painter painter;
    auto model = makeRC<StandardItemModel>();
    auto withIcon = item("file");
    withIcon->setIcon(Variant("doc"));
    model->append(withIcon);
    model->append(item("plain"));
    RCPtr<ui::IGridCellRenderer> renderer = model->createRenderer();

    ItemCell cells[] = {{model.get(), ModelIndex(0, 0)}, {model.get(), ModelIndex(1, 0)}};
    for (ItemCell& c : cells)
        renderer->draw(c);
    EXPECT_EQ(painter.log,
              (std::vector<std::string>{"background", "image doc", "text", "background", "text"}));
    ui::GridCellRenderInfo& info = cells[0];
    EXPECT_EQ(renderer->preferredWidth(info), 66);
    painter.marginValue = 4;
    EXPECT_EQ(renderer->preferredWidth(info), 66);

    // Without the model the default drawing remains.
    painter.log.clear();
    model.reset();
    renderer->draw(info);
    EXPECT_EQ(painter.log, (std::vector<std::string>{"background", "text"}));
}

} // namespace
