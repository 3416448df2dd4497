/*
 * Checks a proxy that turns the row or column headers of a source model into a model of its own,
 * with one cell per header. A small grid model supplies numbered header texts and announces added
 * rows and columns, while a listener writes down what the proxy emits. The tests attach the two,
 * switch the orientation and compare shape, texts and the order of the signals. Header cells have
 * no counterpart among the source cells, so the mapping functions are expected to return nothing.
 */
#include "core/models/proxies/ModelProxyHeader.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace korr;

namespace {

// Rows and columns with header texts "row N" and "col N" (display role) and
// "long N" (second text); changes are announced like a grid's model does.
class HeaderSource : public Model
{
public:
    HeaderSource(int rows, int columns) : rows(rows), columns(columns) {}

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        // Only the root has rows, which makes this a flat grid.
        return parent.isRoot() ? rows : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return columns; }
    Variant rowHeaderData(const ModelIndex& index, int role) const override
    {
        return header("row ", index.row(), role);
    }
    Variant columnHeaderData(const ModelIndex& index, int role) const override
    {
        return header("col ", index.column(), role);
    }

    void addRow()
    {
        // The count goes up before the signal, so that a receiver asking for the size already sees
        // the new row. With 3 rows before, the new one is announced as 3 to 3.
        ++rows;
        emitRowsInserted(ModelIndex::root(), rows - 1, rows - 1);
    }
    void addColumn()
    {
        ++columns;
        emitColumnsInserted(ModelIndex::root(), columns - 1, columns - 1);
    }

    int rows;
    int columns;

private:
    // Builds the text for both header directions; a role other than the two handled here gives a
    // null value.
    static Variant header(const char* prefix, int n, int role)
    {
        const std::string number = std::to_string(n);
        if (role == DisplayRole)
            return Variant(String::fromUtf8(prefix + number));
        if (role == SecondTextRole)
            return Variant(String::fromUtf8("long " + number));
        return Variant();
    }
};

// What a view of the proxy hears, as text.
struct Listener : GuardedObject
{
    // An empty selection in the changed signal stands for a reset of everything, a filled one for
    // a change of those cells. The two get different words in the log, so a test can tell them
    // apart.
    explicit Listener(Model& model)
    {
        model.changed.connect(this, [this](const ModelSelection& s) {
            log.push_back(s.isEmpty() ? "reset" : "changed");
        });
        model.reset.connect(this, [this] { log.push_back("structure reset"); });
        model.sourceModelChanged.connect(this, [this](Model*, Model*) { log.push_back("source"); });
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

std::string textAt(const Model& model, int row, int column, int role = DisplayRole)
{
    return model.text(ModelIndex(row, column), role).toUtf8();
}

} // namespace

TEST(ModelProxyHeader, ShapeAndDataFollowTheOrientation)
{
    // The two sizes differ, so an answer taken from the wrong axis would not match.
    HeaderSource source(20, 5);
    ModelProxyHeader proxy;
    EXPECT_EQ(proxy.orientation(), ModelProxyHeader::kColumnHeader);
    proxy.setSourceModel(&source);

    // A column header: one row, a cell per source column.
    EXPECT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.columnCount(), 5);
    EXPECT_EQ(textAt(proxy, 0, 3), "col 3");
    EXPECT_EQ(textAt(proxy, 0, 4, SecondTextRole), "long 4");
    EXPECT_EQ(proxy.flags(ModelIndex(0, 2)).bits(), 5u);

    // A row header: one column, a cell per source row.
    proxy.setOrientation(ModelProxyHeader::kRowHeader);
    EXPECT_EQ(proxy.rowCount(), 20);
    EXPECT_EQ(proxy.columnCount(), 1);
    EXPECT_EQ(textAt(proxy, 17, 0), "row 17");
    // The same cell can be asked through data() as well as through text(), which textAt uses.
    EXPECT_EQ(proxy.data(ModelIndex(2, 0), SecondTextRole).toString().toUtf8(), "long 2");
    EXPECT_EQ(proxy.flags(ModelIndex(19, 0)).bits(), 5u);
    // Rows have no children.
    EXPECT_EQ(proxy.rowCount(ModelIndex(0, 0)), 0);
}

TEST(ModelProxyHeader, WithoutALiveSourceOneNullCell)
{
    ModelProxyHeader proxy;
    for (int orientation : {ModelProxyHeader::kColumnHeader, ModelProxyHeader::kRowHeader}) {
        SCOPED_TRACE(orientation);
        // In the second round the proxy has already lost one source, so this also covers setting
        // the orientation while detached and attaching again.
        proxy.setOrientation(orientation);
        auto source = std::make_unique<HeaderSource>(20, 5);
        proxy.setSourceModel(source.get());
        // Makes sure that the single cell found below comes from the loss of the source: before it
        // there are 5 or 20 cells.
        EXPECT_GT(proxy.rowCount() * proxy.columnCount(), 1);
        // Destroying the source is enough; the proxy is not told to detach and must drop its
        // pointer by itself.
        source.reset();
        EXPECT_EQ(proxy.sourceModel(), nullptr);
        EXPECT_EQ(proxy.rowCount(), 1);
        EXPECT_EQ(proxy.columnCount(), 1);
        EXPECT_TRUE(proxy.data(ModelIndex(0, 0), DisplayRole).isNull());
        EXPECT_EQ(textAt(proxy, 0, 0), "");
    }
}

TEST(ModelProxyHeader, PassesOnOnlyChangesAlongItsAxis)
{
    HeaderSource source(3, 2);
    ModelProxyHeader proxy;
    proxy.setSourceModel(&source);
    Listener heard(proxy);

    struct Case
    {
        int orientation;
        bool rowsHeard;
        bool columnsHeard;
    };
    const Case cases[] = {
        {ModelProxyHeader::kColumnHeader, false, true},
        {ModelProxyHeader::kRowHeader, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        proxy.setOrientation(c.orientation);
        // Switching the orientation is itself announced in the second round, so the log is emptied
        // before the source changes.
        heard.log.clear();
        source.addRow();
        // A new row or column along the axis is not passed on as an insertion. The proxy announces
        // its source again and then a reset.
        EXPECT_EQ(heard.log, c.rowsHeard ? (Log{"source", "reset"}) : Log{});
        heard.log.clear();
        source.addColumn();
        EXPECT_EQ(heard.log, c.columnsHeard ? (Log{"source", "reset"}) : Log{});
        // A reset of the source always reaches the views.
        heard.log.clear();
        source.emitReset();
        EXPECT_EQ(heard.log, (Log{"reset"}));
        heard.log.clear();
        source.emitStructureReset();
        ASSERT_FALSE(heard.log.empty());
        // Just the first entry is fixed; other signals may follow the structure reset.
        EXPECT_EQ(heard.log.front(), "structure reset");
        // A change of source cells concerns no header cell.
        heard.log.clear();
        source.emitChanged(ModelSelection(source.index(0, 0)));
        EXPECT_EQ(heard.log, Log{});
    }
    // The loop ends as a row header. The source began with 3 rows and got one in each round, so 5
    // are expected, including the one added while the proxy showed columns and stayed silent.
    EXPECT_EQ(proxy.rowCount(), source.rows);
}

TEST(ModelProxyHeader, OrientationChangeAnnouncesOnlyARealChange)
{
    HeaderSource source(4, 3);
    ModelProxyHeader proxy;
    proxy.setSourceModel(&source);
    Listener heard(proxy);
    // This is the orientation a new proxy starts with, so nothing is announced.
    proxy.setOrientation(ModelProxyHeader::kColumnHeader);
    EXPECT_EQ(heard.log, Log{});
    proxy.setOrientation(ModelProxyHeader::kRowHeader);
    EXPECT_EQ(heard.log, (Log{"source", "reset"}));
    EXPECT_EQ(proxy.orientation(), ModelProxyHeader::kRowHeader);
}

TEST(ModelProxyHeader, MapsNothingToOrFromTheSource)
{
    HeaderSource source(4, 3);
    ModelProxyHeader proxy;
    proxy.setSourceModel(&source);
    // The cell exists both in the source and in the header, which has one row and three columns.
    // The empty results therefore do not come from an index out of range.
    const ModelSelection cells(ModelIndex(0, 1));
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 1)).isValid());
    EXPECT_FALSE(proxy.mapFromSource(source.index(0, 1)).isValid());
    EXPECT_FALSE(proxy.mapToRoot(ModelIndex(0, 1)).isValid());
    EXPECT_TRUE(proxy.mapSelectionToSource(cells).isEmpty());
    EXPECT_TRUE(proxy.mapSelectionFromSource(cells).isEmpty());
    EXPECT_TRUE(proxy.mapSelectionToRoot(cells).isEmpty());
    EXPECT_TRUE(proxy.mapSelectionFromRoot(cells).isEmpty());
}
