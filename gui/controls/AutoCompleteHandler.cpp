/*
 * Shows a pop-up list of the model items that match a typed text and reports the one chosen by key
 * or pointer. The source model is flattened into rows, whose indexes and lower-case texts are
 * cached; filter() picks the matching rows into list_, sorter_ orders them by precomputed ranks,
 * and the grid shows the sorter. The window is made on first need, and grid_ may be used only
 * while popup_ still holds that window. Keys come in through onKeyDown(), pointer events through
 * an application-wide filter installed while the list is up. Both routes emit `accepted` before
 * hiding, so a slot may destroy the handler in between.
 */
#include "gui/controls/AutoCompleteHandler.h"

#include "core/models/proxies/ModelProxyIndexList.h"
#include "core/models/proxies/ModelProxySort.h"
#include "core/models/proxies/ModelProxyTree.h"
#include "gui/controls/ComboSearch.h"
#include "gui/grids/GridViewport.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/DropDownPlacement.h"
#include "gui/widgets/TransientWindow.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace korr::gui::wx {

namespace {

// wxVSCROLL and no border.
constexpr long kGridStyle = 0x80200000;

// Compares exactly, so callers pass lower-case texts. "motor" and "model" give 2.
std::size_t commonPrefix(const String& a, const String& b)
{
    const std::size_t n = std::min(a.length(), b.length());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

// No window is made yet. Without an owner the font stays invalid, and createPopup() then leaves
// the window its own font.
AutoCompleteHandler::AutoCompleteHandler(wxWindow* owner, wxWindow* popupParent)
    : owner_(owner), popupParent_(popupParent ? popupParent : owner),
      font_(owner ? owner->GetFont() : wxFont())
{
}

AutoCompleteHandler::~AutoCompleteHandler()
{
    // Comes first because the mouse filter can outlive the handler when one of its events is still
    // being handled; this clears the filter's pointer back.
    setFilterInstalled(false);
    // The popup goes with the handler (through popup_); until then it must
    // neither hand keys to the handler nor tell it of the dismissal.
    if (TransientWindow* window = popup_.get()) {
        window->setContent(nullptr);
        window->onDismissed = nullptr;
        window->Hide();
    }
    // The grid shows the sorter, which goes before the window does.
    if (grid_ && popup_.get())
        grid_->detachModel();
    // Destroyed by a slot of a choice made with the pointer: the popup's grid
    // still has that event to handle, so the window goes after it.
    if (pointerChoice_ && popup_.get() && wxTheApp) {
        // release() takes the window out of popup_, so the end of the members does not destroy it
        // too early. The weak reference turns null if something else destroys the window before
        // the deferred call runs.
        const wxWeakRef<TransientWindow> window(popup_.release());
        wxTheApp->CallAfter([window] {
            if (window)
                window->Destroy();
        });
    }
}

// Hides first, while the old rows can still be used, then drops everything derived from the old
// model. The flattener is built again by the next filter(). indexes_ and flatRows_ are cleared
// together since they share their subscripts.
void AutoCompleteHandler::setSourceModel(Model* model)
{
    hide();
    flattener_.reset();
    forgetItems();
    indexes_.clear();
    flatRows_.clear();
    if (list_) {
        list_->setSource(model);
        list_->emitReset();
    }
    current_ = ModelIndex();
    sourceModel_ = model;
}

// The order matters: the model held so far is released by the assignment, after setSourceModel()
// has let go of it.
void AutoCompleteHandler::setModel(const RCPtr<Model>& model)
{
    setSourceModel(model.get());
    heldModel_ = model;
}

// Takes effect with the next show(), which hands a non-null renderer to the grid.
void AutoCompleteHandler::setCellRenderer(ui::IGridCellRenderer* renderer)
{
    hide();
    cellRenderer_ = renderer;
}

// Makes the window if needed, so the grid can be set up before the first show(). From then on the
// owner is fixed (see show with an owner).
ModelGrid* AutoCompleteHandler::grid()
{
    if (!popup_.get())
        createPopup();
    return grid_;
}

void AutoCompleteHandler::createPopup()
{
    auto* window = new TransientWindow(owner_, popupParent_);
    window->setContent(this);
    // Typing goes on in the owner.
    window->setFocusRoot(owner_);
    popup_.reset(window);

    grid_ = new ModelGrid(window, kGridStyle);
    // The proxies outlive the window: if the window is gone and a new one is made, they are kept
    // and connected to the new grid.
    if (!list_) {
        list_ = std::make_unique<ModelProxyIndexList>();
        sorter_ = std::make_unique<ModelProxySort>();
    }
    list_->setSource(sourceModel_.get());
    sorter_->setSourceModel(list_.get());
    sorter_->setSortPolicy(&rankSort_);
    sorter_->setSort(0, ModelSortMode::Ascending);
    sorter_->emitReset();
    grid_->setModel(sorter_.get());
    grid_->setStretchLastColumn();
    grid_->enableAutoRowHeight();
    grid_->setHideSelectionWhenUnfocused(false);
    grid_->setDimSelectionWhenUnfocused(false);
    grid_->enableCellToolTips();
    grid_->invalidateLayout();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxALL, 0);
    window->SetSizer(sizer);
    sizer->Fit(window);
    sizer->SetSizeHints(window);
    // Runs for a dismissal by hide() as well as for one by the window itself, so the state is
    // cleared in one place. shown_ is cleared before the signal, so a slot sees the list as
    // closed, and `hidden` is emitted only if the list had been shown.
    window->onDismissed = [this] {
        setFilterInstalled(false);
        hoverRow_ = -1;
        const bool was = shown_;
        shown_ = false;
        if (was)
            hidden.emit();
    };
    if (font_.IsOk())
        window->SetFont(font_);
}

// Flattens the source with all branches expanded, so nested items get a row of their own and can
// match. It is made by the first filter() after a change of model and kept for later searches.
void AutoCompleteHandler::ensureFlattener()
{
    if (flattener_)
        return;
    flattener_ = std::make_unique<ModelProxyTree>();
    flattener_->setSourceModel(sourceModel_.get());
    flattener_->expandAll(true);
    // Any change of the source may change the texts, the rows and the order.
    flattener_->changed.connect([this](const ModelSelection&, const Model*) { forgetItems(); });
    flattener_->rowsInserted.connect([this](const ModelIndex&, int, int) { forgetItems(); });
    flattener_->rowsRemoved.connect([this](const ModelIndex&, int, int) { forgetItems(); });
    flattener_->columnsInserted.connect([this](const ModelIndex&, int, int) { forgetItems(); });
    flattener_->columnsRemoved.connect([this](const ModelIndex&, int, int) { forgetItems(); });
    flattener_->reset.connect([this] { forgetItems(); });
}

// Drops only the caches over the source. The rows on show stay until the next filter(); meanwhile
// rowText() reads the model instead of the cache.
void AutoCompleteHandler::forgetItems()
{
    ranks_.clear();
    items_.clear();
    lowerTexts_.clear();
    itemsKnown_ = false;
}

// Fills items_ and lowerTexts_, both indexed by flattened row. A row that maps to no source item
// keeps an invalid index and an empty text instead of being left out, so the numbering stays in
// step with the flattener and with ranks_.
void AutoCompleteHandler::ensureItems()
{
    Model* source = sourceModel_.get();
    const int rows = flattener_ ? flattener_->rowCount() : 0;
    // The count is compared as well, so a cache of another length is not used even if it is marked
    // as known.
    if (itemsKnown_ && int(items_.size()) == rows)
        return;
    items_.assign(std::size_t(std::max(rows, 0)), ModelIndex());
    lowerTexts_.assign(items_.size(), String());
    for (int row = 0; row < rows; ++row) {
        const ModelIndex index = flattener_->mapToSource(flattener_->index(row, 0));
        items_[std::size_t(row)] = index;
        if (source && index.isValid())
            lowerTexts_[std::size_t(row)] = source->text(index, DisplayRole).lower();
    }
    itemsKnown_ = true;
}

// Sets ranks_[flattened row] to the row's place in the sorted order. For the texts "c", "a", "b"
// the order is 1, 2, 0 and the ranks become 2, 0, 1. Without a source the rows keep their own
// order.
void AutoCompleteHandler::computeRanks()
{
    Model* source = sourceModel_.get();
    ensureItems();
    const std::vector<ModelIndex>& items = items_;
    std::vector<int> order(items.size());
    for (std::size_t row = 0; row < order.size(); ++row)
        order[row] = int(row);
    if (source) {
        // The order wanted is the stable sort by the source's comparison, that
        // is the order by (comparison, row). Reading two items from the model
        // for each of the n log n comparisons is slow for long models, so the
        // rows are first put in the order of their lower-case texts (which is
        // the comparison of most models) and that guess is checked with n - 1
        // comparisons of neighbours; only a wrong guess pays for the full sort.
        const auto before = [&](int a, int b) {
            const int c = source->compare(items[std::size_t(a)], items[std::size_t(b)]);
            return c < 0 || (c == 0 && a < b);
        };
        // Sorted as a copy: should the guess be wrong, the stable sort below needs `order` still
        // in row order to keep equal items in that order.
        std::vector<int> guess = order;
        std::sort(guess.begin(), guess.end(), [this](int a, int b) {
            const int c = lowerTexts_[std::size_t(a)].compare(lowerTexts_[std::size_t(b)]);
            return c < 0 || (c == 0 && a < b);
        });
        bool sorted = true;
        // Checking neighbours is enough if the source's comparison is a consistent order. Ties
        // count as sorted only in row order, so an accepted guess equals the result of the stable
        // sort.
        for (std::size_t i = 1; i < guess.size() && sorted; ++i)
            sorted = before(guess[i - 1], guess[i]);
        if (sorted) {
            order = std::move(guess);
        } else {
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return source->compare(items[std::size_t(a)], items[std::size_t(b)]) < 0;
            });
        }
    }
    ranks_.assign(items.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i)
        ranks_[std::size_t(order[i])] = int(i);
}

// Orders list rows by rank without reading a text or calling the source's comparison once the
// ranks are known. The ranks cover all flattened rows, not just the matching ones, so they stay
// good when only the search text changes. Other sort modes leave the rows as they are.
void AutoCompleteHandler::RankSort::sort(const Model*, std::vector<int>& rows, int,
                                         ModelSortMode mode) const
{
    AutoCompleteHandler& h = handler_;
    if (mode != ModelSortMode::Ascending || !h.flattener_)
        return;
    if (h.ranks_.empty() || int(h.ranks_.size()) != h.flattener_->rowCount())
        h.computeRanks();
    // Goes from list row to flattened row to rank: with flatRows_ {2, 5}, ranks_[2] = 7 and
    // ranks_[5] = 1, list row 1 comes before list row 0. A row out of range gets rank 0, the
    // front.
    const auto rank = [&h](int row) {
        if (row < 0 || row >= int(h.flatRows_.size()))
            return 0;
        const int flat = h.flatRows_[std::size_t(row)];
        return flat >= 0 && flat < int(h.ranks_.size()) ? h.ranks_[std::size_t(flat)] : 0;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return rank(a) < rank(b); });
}

// Rebuilds the matches in flattened order; sorting is left to sorter_. skipFilter_ applies in
// every filter mode, while matchFilter_ replaces the built-in text test and is given the text as
// typed, not in lower case. A null source empties the list.
void AutoCompleteHandler::filter()
{
    list_->setSource(sourceModel_.get());
    indexes_.clear();
    flatRows_.clear();
    Model* source = sourceModel_.get();
    if (source) {
        ensureFlattener();
        ensureItems();
        const String search = text_.lower();
        // Mode 2 lists the items whatever the text, mode 1 does so for an empty text only. In mode
        // 0 show() has already turned an empty text away.
        const bool matching = !(filterMode_ == 2 || (filterMode_ == 1 && text_.empty()));
        const int rows = int(items_.size());
        for (int row = 0; row < rows; ++row) {
            const ModelIndex& index = items_[std::size_t(row)];
            if (!index.isValid())
                continue;
            if (skipFilter_ && skipFilter_(index))
                continue;
            if (matching) {
                if (matchFilter_) {
                    if (!matchFilter_(text_, index))
                        continue;
                } else {
                    const String& lowered = lowerTexts_[std::size_t(row)];
                    if (lowered.empty() || lowered.find(search) == String::npos)
                        continue;
                }
            }
            indexes_.push_back(index);
            // Pushed in step with indexes_, so a list row can be traced back to its cached text
            // and rank.
            flatRows_.push_back(row);
        }
    }
    list_->indexes() = indexes_;
    // Comes last: a sort set off by the reset reads flatRows_, which must already describe the new
    // rows.
    list_->emitReset();
}

// Takes the first row's height for every row. With a cell size of 18, a spacing of 1, 30 rows and
// maxVisibleRows_ at 10, the result is 10 * 19 + 2 = 192.
int AutoCompleteHandler::heightFor(const AbstractGrid& grid) const
{
    const int rowSize = int(grid.rowAxis().cellSize(0)) + grid.rowAxis().spacing();
    return std::min(grid.rowCount(), maxVisibleRows_) * rowSize + 2;
}

void AutoCompleteHandler::show(const String& text, const wxRect& anchor, wxWindow* owner)
{
    // A different owner is taken only before the window exists, because the window is created with
    // its owner and focus root. Later the argument has no effect.
    if (owner && owner != owner_ && !popup_.get()) {
        owner_ = owner;
        popupParent_ = owner;
    }
    show(text, anchor);
}

// Also serves to update a list already on show: the rows are replaced and the window is placed
// again, but it is not popped up a second time. If nothing matches, the list is hidden.
void AutoCompleteHandler::show(const String& text, const wxRect& anchor)
{
    // Set while the selection is being restored below; a slot of that change which calls show() or
    // refresh() must not replace the rows in the middle of it.
    if (busy_)
        return;
    if (filterMode_ == 0 && text.empty()) {
        text_ = text;
        hide();
        return;
    }
    if (!popup_.get())
        createPopup();
    text_ = text;
    anchor_ = anchor;
    // The rows go; the selection is remembered as source indexes.
    std::vector<ModelIndex> remembered;
    // Has to be read before filter(), since the same row number may stand for another item
    // afterwards.
    if (shown_) {
        for (const ModelIndex& index : grid_->selection())
            remembered.push_back(sourceIndexOfRow(index.row()));
    }
    filter();
    current_ = ModelIndex();
    if (indexes_.empty()) {
        hide();
        return;
    }
    TransientWindow* window = popup_.get();
    if (cellRenderer_)
        grid_->setCellRenderer(cellRenderer_);
    grid_->SetFont(window->GetFont());
    grid_->refreshLayout();
    const int height = heightFor(*grid_);
    {
        busy_ = true;
        ModelSelection selection;
        for (const ModelIndex& index : remembered) {
            // The way back from source to list to sorter. Items that no longer match have no valid
            // index here and drop out of the selection.
            const ModelIndex listed = sorter_->mapFromSource(list_->mapFromSource(index));
            if (listed.isValid())
                selection.add(sorter_->index(listed.row(), 0));
        }
        grid_->setSelection(selection);
        if (grid_->selection().isEmpty() && autoSelect_)
            grid_->setSelection(ModelSelection(sorter_->index(0, 0)));
        const ModelSelection& now = grid_->selection();
        current_ = now.isEmpty() ? ModelIndex() : sourceIndexOfRow(now.first().row());
        busy_ = false;
    }
    placeDropDown(window, height, anchor);
    // Runs after the placing, because it scrolls to the match and the window should have its
    // height by then.
    if (autoSelect_ && selectBestMatch_)
        selectBestMatch();
    if (!current_.isValid() && !grid_->selection().isEmpty())
        current_ = sourceIndexOfRow(grid_->selection().first().row());
    setFilterInstalled(true);
    if (!window->isPoppedUp())
        window->popup();
    if (grid_->viewport())
        grid_->viewport()->SetCursor(wxCursor(wxCURSOR_ARROW));
    shown_ = true;
}

// Match mode 1 takes the row with the smallest edit distance, the first one on a tie. Otherwise
// the longest common prefix wins and an exact text beats everything. If no row qualifies, the
// selection stays as it is.
void AutoCompleteHandler::selectBestMatch()
{
    const String search = text_.lower();
    const int rows = rowCount();
    int best = -1;
    if (matchMode_ == 1) {
        int bestDistance = std::numeric_limits<int>::max();
        for (int row = 0; row < rows; ++row) {
            const int distance = levenshteinDistance(rowText(row), search);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = row;
            }
        }
    } else {
        std::size_t bestLength = 0;
        const ModelSelection& selected = grid_->selection();
        // The row selected so far sets the prefix length that others must reach.
        if (!selected.isEmpty() && !search.empty()) {
            best = selected.first().row();
            bestLength = commonPrefix(rowText(best), search);
        }
        bool exact = false;
        for (int row = 0; row < rows; ++row) {
            const String itemText = rowText(row);
            if (itemText == search) {
                exact = true;
                best = row;
                bestLength = search.length();
                continue;
            }
            // Such a row cannot share more than bestLength characters. Among the longer ones an
            // equal prefix is enough to take over: for "spx", "spare" and then "spend" both share
            // 2 characters, and the later "spend" wins.
            if (std::min(itemText.length(), search.length()) <= bestLength)
                continue;
            // A row that shares no prefix with the text is no match at all
            // (else the last of the unrelated rows would win).
            const std::size_t t = commonPrefix(itemText, search);
            if (t == 0 || t < bestLength || exact)
                continue;
            bestLength = t;
            best = row;
        }
    }
    if (best >= 0) {
        const ModelIndex index = sorter_->index(best, 0);
        grid_->setSelection(ModelSelection(index));
        grid_->scrollToIndex(index);
    }
    // Read back from the grid, so current_ follows the selection it really holds.
    const ModelSelection& now = grid_->selection();
    current_ = now.isEmpty() ? ModelIndex() : sourceIndexOfRow(now.first().row());
}

void AutoCompleteHandler::refresh()
{
    if (shown_)
        show(text_, anchor_);
}

void AutoCompleteHandler::hide()
{
    if (TransientWindow* window = popup_.get()) {
        if (window->isPoppedUp())
            window->dismiss(); // clears shown_, emits hidden
    }
    // Needed also when there was no window to dismiss, as onDismissed has not run then.
    shown_ = false;
    setFilterInstalled(false);
}

bool AutoCompleteHandler::isShown() const
{
    TransientWindow* window = popup_.get();
    return shown_ && window && window->IsShown();
}

TransientWindow* AutoCompleteHandler::popup() const
{
    return isShown() ? popup_.get() : nullptr;
}

void AutoCompleteHandler::reset()
{
    current_ = ModelIndex();
    if (grid_ && popup_.get())
        grid_->clearSelection();
}

// Gives each match's row within its own parent in the source, in flattened order rather than the
// order shown. Nested items of different parents can yield the same number.
std::vector<int> AutoCompleteHandler::matchingRows() const
{
    std::vector<int> rows;
    rows.reserve(indexes_.size());
    for (const ModelIndex& index : indexes_)
        rows.push_back(index.row());
    return rows;
}

// Returns true when the key was used up. Otherwise the event is skipped, so it goes on to its
// normal handling and typing continues while the list is open.
bool AutoCompleteHandler::onKeyDown(wxKeyEvent& event)
{
    if (!isShown() || event.GetEventType() != wxEVT_KEY_DOWN) {
        event.Skip();
        return false;
    }
    switch (event.GetKeyCode()) {
    case WXK_DOWN:
        moveBy(1);
        return true;
    case WXK_UP:
        moveBy(-1);
        return true;
    case WXK_PAGEDOWN:
        moveBy(kPageRows);
        return true;
    case WXK_PAGEUP:
        moveBy(-kPageRows);
        return true;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_TAB:
        accept();
        return true;
    case WXK_ESCAPE:
    case WXK_CANCEL:
        hide();
        return true;
    default:
        event.Skip();
        return false;
    }
}

// Stops at the ends instead of wrapping: from row 3 of 5, a delta of 8 leads to row 4. Without a
// selection it starts at the last row when going up and at the first when going down, whatever the
// distance.
void AutoCompleteHandler::moveBy(int delta)
{
    const int rows = rowCount();
    if (!isShown() || rows == 0)
        return;
    const ModelSelection& selected = grid_->selection();
    int row;
    if (!selected.isEmpty())
        row = std::clamp(selected.first().row() + delta, 0, rows - 1);
    else
        row = delta < 0 ? rows - 1 : 0;
    // Set before the selection and the signal, so a slot run by either finds the new item in
    // current_.
    current_ = sourceIndexOfRow(row);
    const ModelIndex index = sorter_->index(row, 0);
    grid_->setSelection(ModelSelection(index));
    grid_->scrollToIndex(index);
    highlightChanged.emit();
}

void AutoCompleteHandler::accept()
{
    // Copied before the signal, since a slot may change the current item. Without a valid item the
    // list just closes.
    const ModelIndex chosen = currentItem();
    GuardedPtr<AutoCompleteHandler> alive(this);
    if (chosen.isValid())
        accepted.emit(chosen);
    // A slot may have destroyed the handler (and its popup with it).
    if (alive)
        hide();
}

void AutoCompleteHandler::scrollLines(int lines)
{
    // The grid scrolls its viewport itself (the toolkit's ScrollLines moves
    // no native scroll bar of it): the row at the top moves by `lines`, and
    // the list stops with its first row at the top or its last at the bottom.
    if (!grid_ || !popup_.get() || !grid_->viewport())
        return;
    const GridAxis& rows = grid_->rowAxis();
    const int count = rows.count();
    if (count <= 0)
        return;
    const wxPoint start = grid_->viewStart();
    const int top = std::clamp(rows.cellAt(start.y), 0, count - 1);
    const int target = std::clamp(top + lines, 0, count - 1);
    // The furthest useful offset: the height of all rows less that of the viewport, or 0 if
    // everything fits.
    const int last = std::max(0, rows.extent() - grid_->viewport()->GetClientSize().y);
    int pixel = rows.cellPosition(target);
    if (pixel >= last) {
        // The grid scrolls by whole units: round up, so the last row shows
        // whole.
        int ux = 0;
        int uy = 0;
        grid_->GetScrollPixelsPerUnit(&ux, &uy);
        uy = std::max(uy, 1);
        // For last = 95 and a unit of 10 this gives (95 + 9) / 10 * 10 = 100. The unit was raised
        // to at least 1 above, which rules out a division by zero.
        pixel = (last + uy - 1) / uy * uy;
    }
    grid_->scrollToPixel(wxPoint(start.x, pixel));
}

void AutoCompleteHandler::clearSelection()
{
    if (grid_ && popup_.get())
        grid_->clearSelection();
}

// Reads the grid's selection itself, which the pointer changes without touching current_.
ModelIndex AutoCompleteHandler::currentSelection() const
{
    if (!grid_ || !popup_.get())
        return ModelIndex();
    const ModelSelection& selected = grid_->selection();
    return selected.isEmpty() ? ModelIndex() : sourceIndexOfRow(selected.first().row());
}

// Undoes both mappings, from sorter row to list row to source index. A row out of range gives an
// invalid index, as does a handler whose proxies do not exist yet.
ModelIndex AutoCompleteHandler::sourceIndexOfRow(int row) const
{
    if (!sorter_ || row < 0 || row >= sorter_->rowCount())
        return ModelIndex();
    return list_->mapToSource(sorter_->mapToSource(sorter_->index(row, 0)));
}

// Gives the text in lower case, ready to compare with a lowered search text. The cache is used
// only while itemsKnown_ holds, because after a change of the source the stored flattened rows may
// point at other items; then the text comes from the model.
String AutoCompleteHandler::rowText(int row) const
{
    if (sorter_ && row >= 0 && row < sorter_->rowCount()) {
        const int listed = sorter_->mapToSource(sorter_->index(row, 0)).row();
        if (itemsKnown_ && listed >= 0 && listed < int(flatRows_.size())) {
            const int flat = flatRows_[std::size_t(listed)];
            if (flat >= 0 && flat < int(lowerTexts_.size()))
                return lowerTexts_[std::size_t(flat)];
        }
    }
    Model* source = sourceModel_.get();
    const ModelIndex index = sourceIndexOfRow(row);
    return source && index.isValid() ? source->text(index, DisplayRole).lower() : String();
}

int AutoCompleteHandler::rowCount() const
{
    return sorter_ ? sorter_->rowCount() : 0;
}

void AutoCompleteHandler::setFilterInstalled(bool on)
{
    if (on == filterInstalled_)
        return;
    if (on) {
        // The filter is an object of its own on the heap and is not deleted here: retire() decides
        // when it can go, as this may be running inside one of its own calls.
        mouseFilter_ = new MouseFilter(this);
        wxEvtHandler::AddFilter(mouseFilter_);
    } else if (MouseFilter* filter = std::exchange(mouseFilter_, nullptr)) {
        filter->retire();
    }
    filterInstalled_ = on;
}

// Sees the events of the whole application and passes on only pointer moves and left releases.
// Event_Skip lets normal handling continue in every case.
int AutoCompleteHandler::MouseFilter::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (handler_ && (type == wxEVT_MOTION || type == wxEVT_LEFT_UP)) {
        // A count, not a flag, because a slot may run an event loop that brings further events in
        // here. After onMouse() the handler may be gone, so only the filter's own fields are read.
        ++filtering_;
        handler_->onMouse(static_cast<wxMouseEvent&>(event));
        --filtering_;
        if (retired_ && filtering_ == 0) {
            // Still linked in, so the walk goes on past this filter; it
            // leaves the list once the event is through.
            if (wxTheApp) {
                wxTheApp->CallAfter([this] {
                    wxEvtHandler::RemoveFilter(this);
                    delete this;
                });
            }
        }
    }
    return Event_Skip;
}

// Cuts the tie to the handler at once, so later events are ignored. If an event is still inside
// FilterEvent(), removal and deletion are put off; otherwise they happen here, and the caller must
// not use the filter again.
void AutoCompleteHandler::MouseFilter::retire()
{
    handler_ = nullptr;
    if (filtering_ > 0) {
        retired_ = true;
        return;
    }
    wxEvtHandler::RemoveFilter(this);
    delete this;
}

void AutoCompleteHandler::onMouse(wxMouseEvent& event)
{
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    TransientWindow* shownPopup = popup();
    if (!window || !shownPopup || !grid_)
        return;
    // The event may belong to any window, so its position is turned into screen coordinates before
    // it is compared with the pop-up.
    const wxPoint screen = window->ClientToScreen(event.GetPosition());
    if (!shownPopup->GetScreenRect().Contains(screen))
        return;
    const wxPoint client = grid_->ScreenToClient(screen);
    ModelIndex index;
    // The selection follows the pointer; over a spot without a cell nothing is selected, and a
    // release there closes the list without a choice.
    if (grid_->cellAtClientPoint(index, client.x, client.y) && index.isValid()) {
        hoverRow_ = index.row();
        grid_->setSelection(ModelSelection(index));
    } else {
        hoverRow_ = -1;
        grid_->clearSelection();
    }
    if (event.GetEventType() == wxEVT_LEFT_UP) {
        const int row = hoverRow_;
        GuardedPtr<AutoCompleteHandler> alive(this);
        if (row >= 0) {
            // Tells the destructor, should a slot destroy the handler, that the grid still has
            // this event to handle. It is reset only if the handler survived.
            pointerChoice_ = true;
            accepted.emit(sourceIndexOfRow(row));
            if (!alive)
                return;
            pointerChoice_ = false;
        }
        hide();
    }
}

} // namespace korr::gui::wx
