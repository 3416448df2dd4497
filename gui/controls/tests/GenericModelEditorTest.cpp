/*
 * Drives a list editor made of a grid, optional buttons and an optional header against a small
 * in-memory model. Option bits passed to createControls decide the layout and whether buttons act
 * on the model; clicks and header sorting then travel through the editor, and in sorted editors
 * through a sort proxy, to the ListModel rows. The tests compare what the grid shows with the
 * order of names in the model, since the two differ once a sort is on. They also cover saving and
 * restoring widths and sort order as text, and destroying the editor and its windows in either
 * order.
 */
#include "gui/controls/GenericModelEditor.h"
#include "gui/controls/GenericModelEditorState.h"

#include "core/models/model/Model.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/graphics/IconSources.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

using namespace korr;
using namespace korr::gui::wx;
using E = GenericModelEditor;

namespace {

// A list of names in two columns (tags 4 and 9) that inserts, removes and
// moves rows; every edit resets its views.
class ListModel : public Model
{
public:
    // Public so that tests can replace the rows directly. Doing that once a view is attached needs
    // an emitReset afterwards, as the edit functions below do themselves.
    std::vector<String> names;

    int rowCount(const ModelIndex& = ModelIndex::root()) const override
    {
        return static_cast<int>(names.size());
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override { return 2; }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return column == 0 ? "Name" : "Size";
    }
    String text(const ModelIndex& index, int role) const override
    {
        // Other roles and rows outside the list give an empty text, so a stale index does not
        // reach past the vector.
        if (role != DisplayRole || index.row() < 0 || index.row() >= rowCount())
            return {};
        // The second column is the length of the name, so delta shows 5.
        return index.column() == 0 ? names[index.row()]
                                   : String(wxString::Format("%zu", names[index.row()].length()));
    }
    // The tags differ from the column positions on purpose: a saved width filed under 4 or 9 can
    // then be told from one filed under 0 or 1.
    Variant columnHeaderData(const ModelIndex& index, int role) const override
    {
        if (role == ColumnIdRole && (index.column() == 0 || index.column() == 1))
            return Variant(static_cast<std::int32_t>(index.column() == 0 ? 4 : 9));
        return Model::columnHeaderData(index, role);
    }
    bool insertRow(int row, const ModelIndex& = ModelIndex::root()) override
    {
        // A row below zero or past the end appends; a row equal to rowCount() also lands at the
        // end.
        names.insert(row < 0 || row > rowCount() ? names.end() : names.begin() + row, "new");
        emitReset();
        return true;
    }
    bool removeRows(const ModelSelection& selection) override
    {
        std::vector<int> rows = selection.sortedRows();
        // Erases from the highest row down, because each erase shifts the rows after it. With rows
        // 1 and 3, erasing 1 first would make 3 point at the wrong name.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            names.erase(names.begin() + *it);
        emitReset();
        return !rows.empty();
    }
    bool moveRows(const ModelSelection& selection, int offset) override
    {
        const std::vector<int> rows = selection.sortedRows();
        // Moves exactly one row, and refuses a target outside the list before the swap uses it as
        // an index. Row 0 with offset -1 returns false and sends no reset.
        if (rows.size() != 1 || rows[0] + offset < 0 || rows[0] + offset >= rowCount())
            return false;
        std::swap(names[rows[0]], names[rows[0] + offset]);
        emitReset();
        return true;
    }
};

class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = new ListModel;
        model->names = {"delta", "alpha", "charlie", "bravo"};
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxDefaultPosition, wxSize(500, 300));
        panel = new wxPanel(frame);
    }
    void TearDown() override { frame->Destroy(); }

    // Builds the controls first and attaches the model afterwards. The windows belong to the panel
    // and not to the returned editor, so a test that calls this again clears the panel's children
    // beforehand.
    std::unique_ptr<E> make(unsigned options)
    {
        auto editor = std::make_unique<E>();
        panel->SetSizer(editor->createControls(panel, options));
        editor->setModel(model.get());
        return editor;
    }
    // Reads the cell from the grid, so the row is a view row and follows the current sort.
    String shown(const E& editor, int row) const { return editor.grid()->cellText(row, 0); }

    RCPtr<ListModel> model;
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

// Accepts null, since wxSizer::GetItem returns null for an index past the last item.
wxWindow* windowOf(wxSizerItem* item)
{
    return item ? item->GetWindow() : nullptr;
}

} // namespace

TEST_F(EditorFixture, OptionsChooseTheGridTheButtonsAndTheirPlace)
{
    struct Case
    {
        unsigned options;
        int orientation;
        std::vector<const char*> buttons; // labels in layout order
        int gridAt;                       // the grid's place in the outer sizer
        bool fixed;
    };
    // The third row switches on all five buttons through the bits 0x1F. The last one shows that
    // kStretchLastColumn gives the fixed-column grid even without kFixedColumns.
    const Case cases[] = {
        {0, wxHORIZONTAL, {}, 0, false},
        {E::kAdd | E::kRemove, wxHORIZONTAL, {"&Add", "&Remove"}, 0, false},
        {0x1F | E::kButtonsBelow, wxVERTICAL, {"&Add", "&Remove", "&Up", "&Down", "?"}, 0, false},
        {E::kUp | E::kDown | E::kButtonsAbove | E::kFixedColumns,
         wxVERTICAL,
         {"&Up", "&Down"},
         2,
         true},
        {E::kHelp | E::kStretchLastColumn, wxHORIZONTAL, {"?"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        panel->DestroyChildren();
        auto editor = make(c.options);
        wxBoxSizer* sizer = editor->sizer();
        EXPECT_EQ(sizer->GetOrientation(), c.orientation);
        EXPECT_EQ(windowOf(sizer->GetItem(static_cast<size_t>(c.gridAt))), editor->grid());
        EXPECT_EQ(dynamic_cast<ModelGrid*>(editor->grid()) != nullptr, c.fixed);
        EXPECT_EQ(dynamic_cast<ModelGridAuto*>(editor->grid()) != nullptr, !c.fixed);
        if (c.buttons.empty()) {
            // With no buttons the grid is the sole item, with neither a button row nor anything
            // between.
            EXPECT_EQ(sizer->GetItemCount(), 1u);
            continue;
        }
        ASSERT_EQ(sizer->GetItemCount(), 3u);
        // The button row sits at the opposite end from the grid, with one item between them: grid
        // at 0 means buttons at 2, grid at 2 means buttons at 0.
        wxSizer* row = sizer->GetItem(c.gridAt == 0 ? 2 : size_t(0))->GetSizer();
        ASSERT_NE(row, nullptr);
        std::vector<String> labels;
        // Items that hold no Button are skipped; a spacer has no window, and the cast of a null
        // pointer gives null.
        for (wxSizerItem* item : row->GetChildren())
            if (auto* button = dynamic_cast<Button*>(item->GetWindow()))
                labels.push_back(button->GetLabel());
        EXPECT_EQ(labels, std::vector<String>(c.buttons.begin(), c.buttons.end()));
    }
    panel->DestroyChildren();
    auto stretched = make(E::kStretchLastColumn);
    EXPECT_EQ(stretched->grid()->stretchColumn(), -2);
}

TEST_F(EditorFixture, IconButtonsKeepTheirTooltips)
{
    wxBitmap bitmap(16, 16, 24);
    const Icon icon(std::make_shared<IconSourceScaled>(bitmap));
    for (unsigned extra : {0u, unsigned(E::kIconText)}) {
        SCOPED_TRACE(extra);
        panel->DestroyChildren();
        E editor;
        // The icons are set before createControls, which builds the buttons. Just add and remove
        // get one, leaving up as the plain text button to compare with.
        editor.setIcons(icon, icon);
        panel->SetSizer(
            editor.createControls(panel, E::kAdd | E::kRemove | E::kUp | E::kHelp | extra));
        // An icon replaces the label unless kIconText is given, which is why the tooltip has to
        // carry the name.
        EXPECT_EQ(editor.addButton()->GetLabel(), extra ? "&Add" : "");
        EXPECT_EQ(editor.addButton()->GetToolTipText(), "Add");
        EXPECT_EQ(editor.removeButton()->GetToolTipText(), "Remove");
        // Without an icon a button is a text button, with its tooltip.
        EXPECT_EQ(editor.upButton()->GetLabel(), "&Up");
        EXPECT_EQ(editor.upButton()->GetToolTipText(), "Up");
        EXPECT_EQ(editor.helpButton()->GetToolTipText(), "");
    }
}

TEST_F(EditorFixture, ClassWideIconsStartEmptyAndGoToEditorsMadeAfterTheirChange)
{
    wxBitmap bitmap(16, 16, 24);
    const Icon icon(std::make_shared<IconSourceScaled>(bitmap));
    const unsigned buttons = E::kAdd | E::kRemove | E::kUp | E::kDown;
    const auto labels = [](E& editor) {
        return std::vector<String>{editor.addButton()->GetLabel(),
                                   editor.removeButton()->GetLabel(), editor.upButton()->GetLabel(),
                                   editor.downButton()->GetLabel()};
    };
    const std::vector<String> texts{"&Add", "&Remove", "&Up", "&Down"};

    E before;
    std::optional<E::DefaultIconsScope> icons;
    // The four icons are in the order add, remove, up, down, with the middle two left empty so
    // that a mixed-up order would show in the labels.
    icons.emplace(icon, Icon(), Icon(), icon);
    // Built while the scope is alive, this editor keeps its icons although its controls are
    // created after the scope has ended. The defaults are taken at construction.
    E after;
    // Back to the empty defaults.
    icons.reset();
    E later;

    panel->SetSizer(before.createControls(panel, buttons));
    EXPECT_EQ(labels(before), texts);
    // Each setter fills its own pair, in its order; an icon button shows no
    // text.
    auto* other = new wxPanel(frame);
    other->SetSizer(after.createControls(other, buttons));
    EXPECT_EQ(labels(after), (std::vector<String>{"", "&Remove", "&Up", ""}));
    auto* third = new wxPanel(frame);
    third->SetSizer(later.createControls(third, buttons));
    EXPECT_EQ(labels(later), texts);
}

TEST_F(EditorFixture, UpAndDownAreDisabledWhileSorted)
{
    auto editor = make(E::kUp | E::kDown | E::kAdd | E::kHeaderView | E::kSorted);
    HeaderView* header = editor->headerView();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->sortable());
    EXPECT_TRUE(editor->upButton()->IsEnabled());
    EXPECT_EQ(shown(*editor, 0), "delta");

    // The second argument is the sort mode: 1 ascending, 2 descending, 0 unsorted. Moving a row by
    // one place has no visible meaning in a sorted view, so up and down go off while add stays on.
    header->setSortOrder(0, 1);
    EXPECT_FALSE(editor->upButton()->IsEnabled());
    EXPECT_FALSE(editor->downButton()->IsEnabled());
    EXPECT_TRUE(editor->addButton()->IsEnabled());
    EXPECT_EQ(shown(*editor, 0), "alpha");

    header->setSortOrder(0, 0);
    EXPECT_TRUE(editor->upButton()->IsEnabled());
    EXPECT_TRUE(editor->downButton()->IsEnabled());

    editor->setEnabled(false);
    EXPECT_FALSE(editor->upButton()->IsEnabled());
    EXPECT_FALSE(editor->addButton()->IsEnabled());
    editor->setEnabled(true);
    // Affects the add button alone; the up button stays as setEnabled left it.
    editor->setAddEnabled(false);
    EXPECT_FALSE(editor->addButton()->IsEnabled());
    EXPECT_TRUE(editor->upButton()->IsEnabled());
}

TEST_F(EditorFixture, UpAndDownMoveTheSelectedRowUnlessInert)
{
    for (bool inert : {false, true}) {
        SCOPED_TRACE(inert);
        model->names = {"a", "b", "c"};
        model->emitReset();
        panel->DestroyChildren();
        auto editor = make(E::kUp | E::kDown | (inert ? unsigned(E::kInertUpDown) : 0u));
        // Row 1 has a neighbour on both sides, so neither move is stopped by the end of the list.
        editor->grid()->selectRow(1);
        EXPECT_EQ(editor->lastSelection().current().row(), 1);
        // Normally b goes to row 0 and the selection follows it, so the click on down below takes
        // b back to row 1. With kInertUpDown both leave the model and the selection alone, and
        // both runs end with a, b, c.
        editor->onUp();
        EXPECT_EQ(model->names, (inert ? std::vector<String>{"a", "b", "c"}
                                       : std::vector<String>{"b", "a", "c"}));
        EXPECT_EQ(editor->grid()->currentRow(), inert ? 1 : 0);
        // Emits the button's signal instead of calling the handler, which also tests that the two
        // are connected.
        editor->downButton()->clicked.emit();
        EXPECT_EQ(model->names, (std::vector<String>{"a", "b", "c"}));
        EXPECT_EQ(editor->grid()->currentRow(), 1);
    }
}

TEST_F(EditorFixture, AddAndRemoveGoThroughTheRootModelOnlyWhenAsked)
{
    auto plain = make(E::kAdd | E::kRemove);
    plain->grid()->selectRow(0);
    // Without the two root options the handlers leave the model alone, so it still has four names.
    plain->onAdd();
    plain->onRemove();
    EXPECT_EQ(model->names.size(), 4u);

    panel->DestroyChildren();
    auto editor = make(E::kAdd | E::kRemove | E::kAddThroughRoot | E::kRemoveThroughRoot |
                       E::kHeaderView | E::kSorted);
    editor->headerView()->setSortOrder(0, 2); // delta, charlie, bravo, alpha
    editor->grid()->selectRow(1);
    ASSERT_EQ(shown(*editor, 1), "charlie");
    // View row 1 is charlie, which is source row 2. Removing source row 1 instead would take
    // alpha, so this proves that the selection is mapped through the sort.
    editor->removeButton()->clicked.emit();
    EXPECT_EQ(model->names, (std::vector<String>{"delta", "alpha", "bravo"}));
    editor->grid()->selectRow(2); // alpha, source row 1
    editor->addButton()->clicked.emit();
    // The new row goes in right after the selected source row 1, at source row 2 and so before
    // bravo, wherever the view shows it.
    EXPECT_EQ(model->names, (std::vector<String>{"delta", "alpha", "new", "bravo"}));
}

TEST_F(EditorFixture, StateRoundTripsThroughTheSetting)
{
    auto editor = make(E::kHeaderView | E::kSorted | E::kFixedColumns);
    editor->grid()->setColWidth(0, 120);
    editor->grid()->setColWidth(1, 45);
    editor->headerView()->setSortOrder(1, 2);
    const auto setting = editor->stateSetting("ListDialog/ge");
    const String text = setting->current().toString();

    GenericModelEditorState state;
    ASSERT_TRUE(readModelEditorState(text, state));
    EXPECT_TRUE(state.hasSort);
    EXPECT_EQ(state.sortColumn, 1);
    EXPECT_EQ(state.sortMode, 2);
    // Widths are stored under the model's column tags 4 and 9, not under the positions 0 and 1.
    EXPECT_EQ(state.tagged, (std::map<int, float>{{4, 120.f}, {9, 45.f}}));

    // Both widths, the sorted column and the mode are all changed, so apply has to restore each of
    // them to pass.
    editor->grid()->setColWidth(0, 60);
    editor->grid()->setColWidth(1, 60);
    editor->headerView()->setSortOrder(0, 1);
    setting->apply(Variant(text));
    EXPECT_EQ(editor->grid()->columnWidth(0), 120);
    EXPECT_EQ(editor->grid()->columnWidth(1), 45);
    EXPECT_EQ(editor->headerView()->sortedColumn(), 1);
    EXPECT_EQ(editor->headerView()->sortOrder(1), 2);
    // The header and the proxy each hold a sort state, and restoring must bring both into line.
    EXPECT_EQ(editor->sortProxy()->sortColumn(), 1);
    EXPECT_EQ(editor->sortProxy()->sortMode(), ModelSortMode::Descending);
    EXPECT_EQ(setting->current().toString(), text);

    // Nothing sorted: no sort members; a stored -1 clears the sort.
    editor->headerView()->setSortOrder(1, 0);
    const String unsorted = editor->stateText();
    EXPECT_EQ(unsorted.find("sortcol"), wxString::npos);
    editor->headerView()->setSortOrder(1, 1);
    // The column decides: with -1 the sort is cleared even though the stored mode is 1.
    EXPECT_TRUE(editor->applyStateText("<ge><sortcol>-1</sortcol><sortmode>1</sortmode></ge>"));
    EXPECT_EQ(editor->headerView()->sortedColumn(), -1);
    EXPECT_EQ(editor->sortProxy()->sortMode(), ModelSortMode::None);
}

TEST_F(EditorFixture, StoredValuesThatDoNotFitChangeNothing)
{
    auto editor = make(E::kHeaderView | E::kSorted | E::kFixedColumns);
    editor->grid()->setColWidth(0, 120);
    editor->grid()->setColWidth(1, 45);
    editor->headerView()->setSortOrder(1, 2);
    const String before = editor->stateText();

    struct Case
    {
        const char* text;
        // Tells text that cannot be read, which returns false, from text that reads well but holds
        // values that do not fit, which returns true and is then ignored. Column 2 is such a
        // value, as the model has columns 0 and 1.
        bool reads;
    };
    const Case cases[] = {
        {"", false},
        {"garbage", false},
        {"<other><sortcol>0</sortcol></other>", false},
        {"<ge><sortcol>x</sortcol></ge>", false},
        {"<ge><sortcol>2</sortcol><sortmode>1</sortmode></ge>", true},
        {"<ge><sortcol>-2</sortcol><sortmode>1</sortmode></ge>", true},
        {"<ge><sortcol>2147483647</sortcol><sortmode>1</sortmode></ge>", true},
        {"<ge><sortcol>0</sortcol><sortmode>7</sortmode></ge>", true},
        {"<ge><gridcols widths=\"-1;1e300\"/></ge>", true},
        {"<ge><gridcols widths_dp=\"nan;x\"/></ge>", true},
        {"<ge><tagged_gridcols w=\"4:-3,9:1e40,x:5\"/></ge>", true},
        {"<ge><tagged_gridcols w=\"77:10\"/></ge>", true}, // a tag no column has
    };
    // The cases share one editor without a reset between them, so a value that slipped through
    // would also show in the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(editor->applyStateText(String::fromUtf8(c.text)), c.reads);
        EXPECT_EQ(editor->grid()->columnWidth(0), 120);
        EXPECT_EQ(editor->grid()->columnWidth(1), 45);
        EXPECT_EQ(editor->headerView()->sortedColumn(), 1);
        EXPECT_EQ(editor->sortProxy()->sortColumn(), 1);
    }
    // Entries beyond the last column are dropped, the others applied.
    EXPECT_TRUE(editor->applyStateText("<ge><gridcols widths=\"70;80;90;100\"/></ge>"));
    // Of the four widths the first two fit the two columns; 90 and 100 have no column to go to.
    EXPECT_EQ(editor->grid()->columnWidth(0), 70);
    EXPECT_EQ(editor->grid()->columnWidth(1), 80);
    (void)before;
}

TEST_F(EditorFixture, WindowsOutliveTheEditorSafely)
{
    // These windows belong to the panel, so the pointers stay valid after the editor is destroyed
    // at the end of the inner scope.
    Button* up = nullptr;
    AbstractModelGrid* grid = nullptr;
    {
        auto editor = make(E::kUp | E::kDown | E::kHeaderView | E::kSorted);
        up = editor->upButton();
        grid = editor->grid();
    }
    // The editor and its sort proxy are gone; the grid shows nothing and
    // the buttons and selection reach no dead editor.
    up->clicked.emit();
    grid->selectRow(0);
    grid->headerView()->setSortOrder(0, 1);
    // The grid is empty because its sort proxy went with the editor, while the model itself keeps
    // its four names.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(model->names.size(), 4u);

    // The other way round: the windows go first, then the editor.
    panel->DestroyChildren();
    auto editor = make(E::kUp | E::kHeaderView | E::kSorted);
    // Takes the sizer off the panel before the windows it lays out are destroyed.
    panel->SetSizer(nullptr);
    panel->DestroyChildren();
    // The editor's destructor now runs with its grid, header and button already destroyed, so it
    // must not use them.
    editor.reset();
}
