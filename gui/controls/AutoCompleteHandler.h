#pragma once
// korr::gui::wx::AutoCompleteHandler: a drop-down list of suggestions for a
// text field (or any window), taken from an item model. The owner passes the
// typed text to show(); the handler filters every item of the model (a tree
// is flattened, all levels) by that text, shows the survivors sorted by
// their column 0 in a model grid inside a transient window under an anchor
// rectangle (screen coordinates), highlights the best match and reports the
// chosen item (an index of the source model) through `accepted`.
//
// Filter modes: 0 filters by the text and hides for an empty text; 1 filters
// and shows everything for an empty text; 2 never filters. The built-in
// match keeps the items whose display text contains the text, letter case
// aside; a match filter replaces it, a skip filter drops items whatever the
// text. A text that keeps no item closes the list.
//
// Best match: the longest common prefix with the text (an exact item wins),
// or with setNearestMatch the smallest edit distance. With autoSelect the
// list opens with a row selected (the first when none stays selected) and
// the best match selected; setSelectBestMatch(false) keeps the selected row
// while it still matches (the code editor's list).
//
// While shown, the owner hands it its keys (onKeyDown): Up, Down, Page Up,
// Page Down move the highlight (clamped to the list), Return, keypad Enter
// and Tab accept, Escape and Cancel hide; other keys are passed on. The
// pointer moving over the list highlights the row under it; releasing the
// left button chooses that row and closes the list. `hidden` is emitted
// whenever the shown list goes, also when its window dismisses itself.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/OwnedPopupRef.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

class wxKeyEvent;
class wxWindow;

namespace korr {
class ModelProxyIndexList;
class ModelProxySort;
class ModelProxyTree;
} // namespace korr

namespace korr::ui {
class IGridCellRenderer;
}

namespace korr::gui::wx {

class AbstractGrid;
class ModelGrid;
class TransientWindow;

class AutoCompleteHandler : public wxEvtHandler, public GuardedObject
{
public:
    static constexpr int kPageRows = 10;

    explicit AutoCompleteHandler(wxWindow* owner, wxWindow* popupParent = nullptr);
    ~AutoCompleteHandler() override;
    AutoCompleteHandler(const AutoCompleteHandler&) = delete;
    AutoCompleteHandler& operator=(const AutoCompleteHandler&) = delete;

    // The items offered (not owned); hides the list.
    void setSourceModel(Model* model);
    Model* sourceModel() const { return sourceModel_.get(); }
    // As setSourceModel, holding a reference to the model.
    void setModel(const RCPtr<Model>& model);
    Model* model() const { return sourceModel(); }

    void setFilterMode(int mode) { filterMode_ = mode; }
    int filterMode() const { return filterMode_; }
    void setNearestMatch(bool on = true) { matchMode_ = on ? 1 : 0; }
    int matchMode() const { return matchMode_; }
    void setSkipFilter(std::function<bool(const ModelIndex&)> filter)
    {
        skipFilter_ = std::move(filter);
    }
    void setMatchFilter(std::function<bool(const String&, const ModelIndex&)> filter)
    {
        matchFilter_ = std::move(filter);
    }
    void setAutoSelect(bool on) { autoSelect_ = on; }
    void setSelectBestMatch(bool on) { selectBestMatch_ = on; }
    void setMaxVisibleRows(int rows) { maxVisibleRows_ = rows; }
    // The height of a list of a grid's rows: at most the visible rows, each
    // with its spacing, plus the two pixels of the frame.
    int heightFor(const AbstractGrid& grid) const;
    // Hides the list; the grid draws through it from the next show.
    void setCellRenderer(ui::IGridCellRenderer* renderer);

    // Creates the popup when needed.
    ModelGrid* grid();
    void show(const String& text, const wxRect& anchor);
    // show, taking over `owner` when given (the code editor's form).
    void show(const String& text, const wxRect& anchor, wxWindow* owner);
    void refresh();
    void hide();
    bool isShown() const;
    bool isPopupShown() const { return isShown(); }
    // Forgets the highlighted row (the next show starts afresh).
    void reset();

    // The key rule above; true when consumed (the event is skipped else).
    bool onKeyDown(wxKeyEvent& event);
    void handleKey(wxKeyEvent& event) { onKeyDown(event); }
    // Emits accepted(current), then hides.
    void accept();
    // Moves the row at the top of the list by `lines` rows, stopping at the
    // ends; the highlight stays.
    void scrollLines(int lines);
    // Moves the highlight by `rows` rows, clamped to the list (a list with
    // nothing highlighted starts at its first or, going up, its last row).
    void moveSelection(int rows) { moveBy(rows); }
    void clearSelection();
    // The first root-selected index of the grid; invalid without a grid.
    ModelIndex currentSelection() const;

    // The index Enter or Tab would accept (source model), invalid for none.
    ModelIndex currentItem() const { return isShown() ? current_ : ModelIndex(); }
    // The matching items, in the source's (flattened) order.
    const std::vector<ModelIndex>& indexes() const { return indexes_; }
    // Their rows (for flat models).
    std::vector<int> matchingRows() const;
    int hoverRow() const { return hoverRow_; }
    const String& text() const { return text_; }
    // The popup while it is shown, else null.
    TransientWindow* popup() const;

    Signal<const ModelIndex&> accepted;
    Signal0 highlightChanged;
    Signal0 hidden;

private:
    // Registered with the GUI library while the list is shown. The library
    // walks its filters by their links, so a filter must neither leave the
    // list nor die while its own FilterEvent runs (the walk would stop, and
    // the later filters lose the event, or read freed memory): taken off
    // then, it forgets the handler and leaves the list after the event.
    class MouseFilter : public wxEventFilter
    {
    public:
        explicit MouseFilter(AutoCompleteHandler* handler) : handler_(handler) {}
        int FilterEvent(wxEvent& event) override;
        // Unregisters the filter and frees it, now or after the event it is
        // filtering.
        void retire();

    private:
        AutoCompleteHandler* handler_;
        int filtering_ = 0; // FilterEvent calls running (nested loops)
        bool retired_ = false;
    };

    // Orders the listed rows by their rank in the whole flattened source,
    // sorted once by the source's own comparison (stable, so equal items keep
    // the source's order): the same order as sorting the listed rows each
    // time, without comparing texts again on every key.
    class RankSort : public ModelSortPolicy
    {
    public:
        explicit RankSort(AutoCompleteHandler& handler) : handler_(handler) {}
        void sort(const Model* requester, std::vector<int>& rows, int column,
                  ModelSortMode mode) const override;

    private:
        AutoCompleteHandler& handler_;
    };

    void createPopup();
    void computeRanks();
    void ensureFlattener();
    // Reads the source index and lower-case display text of every flattener
    // row once; kept until the source changes.
    void ensureItems();
    void forgetItems();
    void filter();
    void selectBestMatch();
    void moveBy(int delta);
    void onMouse(wxMouseEvent& event);
    void setFilterInstalled(bool on);
    // The grid row's source index.
    ModelIndex sourceIndexOfRow(int row) const;
    String rowText(int row) const;
    int rowCount() const;

    wxWindow* owner_;
    wxWindow* popupParent_;
    wxFont font_;
    int filterMode_ = 0;
    int matchMode_ = 0;
    int maxVisibleRows_ = 12;
    int hoverRow_ = -1;
    bool busy_ = false;
    bool autoSelect_ = true;
    bool selectBestMatch_ = true;
    bool shown_ = false;
    bool filterInstalled_ = false;
    bool pointerChoice_ = false; // accepted is emitted for a pointer release
    OwnedPopupRef popup_;
    ModelGrid* grid_ = nullptr;
    GuardedPtr<Model> sourceModel_;
    RCPtr<Model> heldModel_;
    ui::IGridCellRenderer* cellRenderer_ = nullptr;
    std::unique_ptr<ModelProxyIndexList> list_;
    std::unique_ptr<ModelProxySort> sorter_;
    std::unique_ptr<ModelProxyTree> flattener_;
    std::function<bool(const ModelIndex&)> skipFilter_;
    std::function<bool(const String&, const ModelIndex&)> matchFilter_;
    std::vector<ModelIndex> indexes_;
    // The flattener's row of each listed index; the sort rank of every
    // flattener row (empty: to be computed).
    std::vector<int> flatRows_;
    std::vector<int> ranks_;
    // Every flattener row's source index and lower-case display text, read
    // once and dropped on any change of the source (typing a key then only
    // searches these texts instead of asking the model again).
    std::vector<ModelIndex> items_;
    std::vector<String> lowerTexts_;
    bool itemsKnown_ = false;
    RankSort rankSort_{*this};
    String text_;
    wxRect anchor_;
    ModelIndex current_;
    MouseFilter* mouseFilter_ = nullptr;
};

} // namespace korr::gui::wx
