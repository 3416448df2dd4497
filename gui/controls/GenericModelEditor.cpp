/*
 * Builds a grid with optional add, remove, up, down and help buttons around a model, and saves and
 * restores its column widths and sorting. createControls must come first: it fixes the options,
 * creates the grid and, for sorted editors, puts a sort proxy between grid and model, and setModel
 * then feeds either the proxy or the grid. Button clicks reach onAdd, onRemove and move, which
 * finish a running edit before they change rows. Adding and removing work on the root model with
 * the selection mapped to it, while moving works on the model the grid shows. updateButtons
 * derives every button's state from the flags and the header's sorting.
 */
#include "gui/controls/GenericModelEditor.h"

#include "core/models/model/Model.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/controls/GenericModelEditorState.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"

#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

// Slots are 0 add, 1 remove, 2 up and 3 down; `which` is not checked. All editors share them, and
// they are created on first use.
Icon& defaultIcon(int which)
{
    static Icon icons[4];
    return icons[which];
}

constexpr long kGridWindowStyle = 0xD0000000;

} // namespace

// The icons are copied here, so a later change of the defaults does not reach an editor that
// already exists.
GenericModelEditor::GenericModelEditor()
    : addIcon_(defaultIcon(0)), removeIcon_(defaultIcon(1)), upIcon_(defaultIcon(2)),
      downIcon_(defaultIcon(3))
{}

// Uses gridAlive_ rather than grid_, because the parent window may have destroyed the grid
// already. Without a proxy the grid shows the caller's own model and keeps it.
GenericModelEditor::~GenericModelEditor()
{
    // A grid that outlives the editor shows nothing rather than a dead proxy.
    if (proxy_)
        if (AbstractModelGrid* grid = gridAlive_.get())
            grid->setModel(nullptr);
}

void GenericModelEditor::setDefaultIcons(const Icon& add, const Icon& remove)
{
    defaultIcon(0) = add;
    defaultIcon(1) = remove;
}

void GenericModelEditor::setDefaultMoveIcons(const Icon& up, const Icon& down)
{
    defaultIcon(2) = up;
    defaultIcon(3) = down;
}

// The initializer list saves the four current icons before the body replaces them. Scopes that
// nest must end in reverse order for the first icons to come back.
GenericModelEditor::DefaultIconsScope::DefaultIconsScope(const Icon& add, const Icon& remove,
                                                         const Icon& up, const Icon& down)
    : saved_{defaultIcon(0), defaultIcon(1), defaultIcon(2), defaultIcon(3)}
{
    setDefaultIcons(add, remove);
    setDefaultMoveIcons(up, down);
}

GenericModelEditor::DefaultIconsScope::~DefaultIconsScope()
{
    setDefaultIcons(saved_[0], saved_[1]);
    setDefaultMoveIcons(saved_[2], saved_[3]);
}

// Call this before createControls: the icons are read when the buttons are made, and existing
// buttons are not updated.
void GenericModelEditor::setIcons(const Icon& add, const Icon& remove)
{
    addIcon_ = add;
    removeIcon_ = remove;
}

void GenericModelEditor::setMoveIcons(const Icon& up, const Icon& down)
{
    upIcon_ = up;
    downIcon_ = down;
}

// Help has no default icon; while this is empty the button shows "?".
void GenericModelEditor::setHelpIcon(const Icon& help)
{
    helpIcon_ = help;
}

// Returns the sizer without setting it on the parent, so the caller has to place it. Buttons not
// asked for in the options stay null, which the other methods check for.
wxBoxSizer* GenericModelEditor::createControls(wxWindow* parent, unsigned options)
{
    // Stored before any button is made, since makeButton reads kIconText from it.
    options_ = options;
    // Either column option selects the plain ModelGrid instead of ModelGridAuto.
    if (options & (kFixedColumns | kStretchLastColumn))
        grid_ = new ModelGrid(parent, kGridWindowStyle);
    else
        grid_ = new ModelGridAuto(parent, kGridWindowStyle);
    gridAlive_ = grid_;
    if (options & kStretchLastColumn)
        grid_->setStretchColumn(-2);

    grid_->selectionChanged.connect(
        &alive_, [this](const ModelSelection& selection) { selection_ = selection; });
    grid_->setRendererFlag(true);

    if (options & kHeaderView) {
        header_ = grid_->headerView();
        if (options & kSorted) {
            // The proxy is in the grid before any model is known; setModel later only gives it a
            // source.
            proxy_ = new ModelProxySort;
            grid_->setModel(proxy_.get());
            header_->setSortable(true);
            header_->sortChanged.connect(
                &alive_, [this](int column, int order) { onSortChanged(column, order); });
            // onSortChanged may run from here while the buttons do not exist yet, which works
            // because updateButtons skips null ones.
            header_->setSortOrder(0, 0);
        }
    } else if (options & kSorted) {
        // Without a header no sort handler is connected, so the proxy starts out explicitly
        // unsorted.
        proxy_ = new ModelProxySort;
        grid_->setModel(proxy_.get());
        proxy_->setSort(0, ModelSortMode::None);
        proxy_->emitReset();
    }

    // Both options claim typed keys, so type-to-edit wins and the finder is then not attached.
    if (options & kTypeToEdit)
        grid_->setStyle(grid_->style() | AbstractModelGrid::kTypeToEdit);
    else if (options & kTypeAheadFind)
        finder_.attach(grid_);

    if (options & kAdd)
        add_ = makeButton(parent, addIcon_, "&Add", "Add");
    if (options & kRemove)
        remove_ = makeButton(parent, removeIcon_, "&Remove", "Remove");
    if (options & kUp)
        up_ = makeButton(parent, upIcon_, "&Up", "Up");
    if (options & kDown)
        down_ = makeButton(parent, downIcon_, "&Down", "Down");
    if (options & kHelp)
        help_ = makeButton(parent, helpIcon_, "?", nullptr);
    if (add_)
        add_->clicked.connect(&alive_, [this] { onAdd(); });
    if (remove_)
        remove_->clicked.connect(&alive_, [this] { onRemove(); });
    if (up_)
        up_->clicked.connect(&alive_, [this] { onUp(); });
    if (down_)
        down_->clicked.connect(&alive_, [this] { onDown(); });

    // Below wins when both positions are set. With neither, the buttons stand in a column to the
    // right of the grid.
    const bool below = (options & kButtonsBelow) != 0;
    const bool above = !below && (options & kButtonsAbove) != 0;
    sizer_ = new wxBoxSizer(below || (options & kButtonsAbove) ? wxVERTICAL : wxHORIZONTAL);
    sizer_->Add(grid_, 1, wxEXPAND);

    Button* const all[] = {add_, remove_, up_, down_, help_};
    bool any = false;
    for (Button* button : all)
        any = any || button;
    if (any) {
        // Integer scaling: at 150 percent the gap is 5 * 150 / 100 = 7 pixels.
        const int gap = 5 * dpiPercent(parent) / 100;
        buttons_ = new wxBoxSizer(below || above ? wxHORIZONTAL : wxVERTICAL);
        bool first = true;
        for (Button* button : all) {
            if (!button)
                continue;
            // Spacers go only between buttons, so three buttons get two.
            if (!first)
                buttons_->AddSpacer(defaultBorder());
            first = false;
            buttons_->Add(button);
        }
        if (below) {
            sizer_->AddSpacer(gap);
            sizer_->Add(buttons_, 0, wxEXPAND);
        } else if (above) {
            // The grid is already in the sizer, so both inserts push it down and the order becomes
            // buttons, gap, grid.
            sizer_->Insert(0, buttons_, 0, wxEXPAND);
            sizer_->Insert(1, gap, gap);
        } else {
            sizer_->AddSpacer(gap);
            sizer_->Add(buttons_);
        }
    }
    updateButtons();
    return sizer_;
}

// With an empty icon the text is shown whatever the options say, so a button never comes out
// blank. With an icon the text needs kIconText. A null tip leaves the button without a tooltip.
Button* GenericModelEditor::makeButton(wxWindow* parent, const Icon& icon, const char* text,
                                       const char* tip)
{
    Button* button = nullptr;
    if (icon.isEmpty())
        button = new Button(parent, String::fromUtf8(text));
    else
        button =
            new Button(parent, icon, (options_ & kIconText) ? String::fromUtf8(text) : String());
    if (tip)
        button->SetToolTip(String::fromUtf8(tip));
    return button;
}

// Before createControls there is neither proxy nor grid, and the model is dropped, not remembered.
void GenericModelEditor::setModel(Model* model)
{
    if (proxy_)
        proxy_->setSourceModel(model);
    else if (grid_)
        grid_->setModel(model);
}

// Overrides the separate add, remove and help flags without changing them, so they apply again
// once the editor is enabled.
void GenericModelEditor::setEnabled(bool on)
{
    enabled_ = on;
    updateButtons();
}

void GenericModelEditor::setAddEnabled(bool on)
{
    addEnabled_ = on;
    updateButtons();
}

void GenericModelEditor::setRemoveEnabled(bool on)
{
    removeEnabled_ = on;
    updateButtons();
}

void GenericModelEditor::setHelpEnabled(bool on)
{
    helpEnabled_ = on;
    updateButtons();
}

void GenericModelEditor::updateButtons()
{
    bool moving = enabled_;
    // While a column is sorted, a row's place follows from its content, so moving by hand is
    // switched off. A negative sorted column means no sorting.
    if (moving && header_ && (up_ || down_))
        moving = header_->sortedColumn() < 0;
    if (up_)
        up_->Enable(moving);
    if (down_)
        down_->Enable(moving);
    if (add_)
        add_->Enable(enabled_ && addEnabled_);
    if (remove_)
        remove_->Enable(enabled_ && removeEnabled_);
    if (help_)
        help_->Enable(enabled_ && helpEnabled_);
}

void GenericModelEditor::onSortChanged(int column, int order)
{
    // Only 1 and 2 pass as sort orders; any other value becomes 0.
    if (proxy_)
        proxy_->setSort(column, static_cast<ModelSortMode>(order == 1 || order == 2 ? order : 0));
    updateButtons();
}

// Without kAddThroughRoot this only ends the edit, and the insertion is left to others.
void GenericModelEditor::onAdd()
{
    if (!grid_)
        return;
    grid_->endEdit();
    if (!(options_ & kAddThroughRoot))
        return;
    Model* shown = grid_->model();
    Model* root = shown ? shown->rootModel() : nullptr;
    if (!root)
        return;
    // The root model's own insertion, after the last selected row (at the
    // end when nothing is selected).
    const std::vector<int> rows = shown->mapSelectionToRoot(grid_->selection()).sortedRows();
    // Selected root rows 2 and 5 insert at 6. The rows are sorted, so back() is the last one in
    // the root model even if the grid shows them in another order.
    root->insertRow(rows.empty() ? -1 : rows.back() + 1);
}

void GenericModelEditor::onRemove()
{
    if (!grid_)
        return;
    grid_->endEdit();
    if (!(options_ & kRemoveThroughRoot))
        return;
    Model* shown = grid_->model();
    Model* root = shown ? shown->rootModel() : nullptr;
    if (!root)
        return;
    // Mapped only after the edit has ended, and to root rows, because sorting can make the grid's
    // row numbers differ from the root's.
    const ModelSelection selection = shown->mapSelectionToRoot(grid_->selection());
    // An empty selection leaves the root model alone.
    if (!selection.isEmpty())
        root->removeRows(selection);
}

void GenericModelEditor::onUp()
{
    move(-1);
}

void GenericModelEditor::onDown()
{
    move(1);
}

// `rows` is -1 for up and 1 for down.
void GenericModelEditor::move(int rows)
{
    if ((options_ & kInertUpDown) || !grid_)
        return;
    grid_->endEdit();
    if (Model* shown = grid_->model())
        shown->moveRows(grid_->selection(), rows);
    // The cursor takes the same step as the rows, so repeated clicks carry on with the same row.
    grid_->moveCursor(0, rows);
}

String GenericModelEditor::stateText()
{
    if (!grid_)
        return String();
    GenericModelEditorState state;
    state.hasColumns = true;
    // At least 1, because the widths below are divided by it.
    const int scale = std::max(1, dpiPercent(grid_));
    for (int column = 0; column < grid_->columnCount(); ++column) {
        const int width = grid_->columnWidth(column);
        state.columns.total += width;
        state.columns.widths.push_back(width);
        // Stored independently of the display scale: 150 pixels at 150 percent become 100.0.
        state.columns.widthsDp.push_back(width * 100.0 / scale);
    }
    state.columns.totalDp = state.columns.total * 100.0 / scale;
    taggedWidths_.collect(*grid_);
    state.tagged = taggedWidths_.widths();
    state.taggedTotal = state.columns.total;
    if ((options_ & kSorted) && header_) {
        // A negative column means nothing is sorted, and the state then carries no sort entry.
        const int column = header_->sortedColumn();
        if (column >= 0) {
            state.hasSort = true;
            state.sortColumn = column;
            state.sortMode = header_->sortOrder(column);
        }
    }
    return writeModelEditorState(state);
}

// Answers false, with nothing changed, when there is no grid or the text cannot be read. Otherwise
// each part of the state is applied only if present, and unusable entries do not make it fail.
bool GenericModelEditor::applyStateText(const String& text)
{
    GenericModelEditorState state;
    if (!grid_ || !readModelEditorState(text, state))
        return false;
    if (state.hasColumns) {
        // Entries beyond the grid's columns and widths out of range are
        // ignored.
        const std::vector<int> widths = pixelWidths(state.columns, std::max(1, dpiPercent(grid_)));
        // Six stored widths on a grid of four columns set the first four.
        const int columns = std::min(static_cast<int>(widths.size()), grid_->columnCount());
        for (int column = 0; column < columns; ++column)
            if (widths[column] >= 0)
                grid_->setColWidth(column, widths[column]);
    }
    // Applied after the widths by position, so a tagged width has the last word on its column.
    if (!state.tagged.empty()) {
        taggedWidths_.setWidths(state.tagged);
        taggedWidths_.apply(*grid_);
    }
    if ((options_ & kSorted) && header_ && state.hasSort) {
        // A column the header does not have, or a mode that is none of the
        // three, leaves the sort as it is.
        const bool columnFits = state.sortColumn >= -1 && state.sortColumn < header_->itemCount();
        const bool modeFits = state.sortMode >= 0 && state.sortMode <= 2;
        if (columnFits && modeFits) {
            // A stored column of -1 clears the sorting, whatever mode came with it.
            if (state.sortColumn == -1)
                header_->setSortOrder(0, 0);
            else
                header_->setSortOrder(state.sortColumn, state.sortMode);
        }
    }
    grid_->refresh();
    return true;
}

// Both functions capture this editor, so the setting must not be read or written after the editor
// is destroyed. The result of applyStateText is ignored: a value that cannot be read leaves the
// grid as it is.
std::shared_ptr<SettingsProperty> GenericModelEditor::stateSetting(const String& key)
{
    return std::make_shared<SettingsPropertyLambda>(
        key, [this] { return Variant(stateText()); },
        [this](const Variant& value) { applyStateText(value.toString()); });
}

} // namespace korr::gui::wx
