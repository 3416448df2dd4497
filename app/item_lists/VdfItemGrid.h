#pragma once
// The grid of a definition-item list (options, parameters) and the view panel
// that hosts one. The grid is a tree grid over the list's model, so that rows
// with children (the parameter list's minimum and maximum rows) unfold under
// their row; the list's own rows are the model's top-level rows.
//
// VdfItemGridPanel is the base of the option and parameter list views: it
// owns its model (shared with the grid), routes the grid's activation to
// itemActivated, inserts items by name, keeps the model's session in step
// with the view's, repaints while live values arrive, and writes its items
// and the grid's column widths with the view. Main thread only.
#include "app/calmodel/AbstractMetaObjectListModel.h"
#include "app/docking/DockButton.h"
#include "app/object_select/MetaObjectSelector.h"
#include "app/object_views/GridKeyDispatcher.h"
#include "app/object_views/IKbdDelegate.h"
#include "app/settings/UserSettings.h"
#include "app/value_editors/IEditorChangeNotify.h"
#include "app/views/AppViewPanel.h"
#include "app/workspace/INameListView.h"
#include "app/workspace/grids/VdfItemGridModel.h"
#include "app/workspace/grids/VdfItemGridState.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/models/proxies/ModelProxyFold.h"
#include "core/models/proxies/ModelProxySort.h"
#include "gui/grids/ModelEditorFactory.h"
#include "gui/grids/TreeGridAuto.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/ComponentDragData.h"
#include "platform/hooks/GlobalHook.h"

#include <functional>
#include <memory>
#include <vector>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

class wxTextEntry;

namespace korr::gui::wx {
struct DragInfo;
class IDragSource;
} // namespace korr::gui::wx

namespace vellora {
class ICalibration;
class MetaObject;
} // namespace vellora

namespace txcore {

class DockSourceQueryEvent;
class ItemRowDrag;

// The names of definition items dragged between the lists.
using ComponentDragData = korr::gui::wx::ComponentDragData;

// The grid steps and types values through the calibration grids' keyboard
// scheme (GridKeyDispatcher): the step keys change the selected objects
// (each once, however many of its cells are selected; one undo step), and a
// typed character opens the Value cell's in-place editor with it, or with
// several cells selected the "Set value(s)" pop-up that sets the value on
// every selected object.
//
// The rows are shown through a chain of proxies: sorted by name (setSortMode;
// the list itself keeps its order) and condensed (setCondensed: rows whose
// names start with the same word, up to the first space or digit and
// ignoring case, fold under one heading spelled as the first of them). The
// Name cell's editor is the item selector, which chooses the row's object
// (several objects chosen at once are inserted there); it opens only while
// the add row is shown. Page Up and Page Down move the current row and open
// the editor of the new cell.
class AbstractVdfItemGrid : public korr::gui::wx::TreeGridAuto,
                            public korr::gui::wx::ModelEditorFactory,
                            public korr::IEditorChangeNotify
{
public:
    // Row kinds.
    static constexpr int kOtherRow = 0;
    static constexpr int kOptionRow = 1;

    AbstractVdfItemGrid(wxWindow* parent, long windowStyle);
    ~AbstractVdfItemGrid() override;

    // The item model; the grid shows it through the sort and fold proxies.
    void setModel(korr::Model* model) override;
    VdfItemGridModel* itemModel() const;
    // The list row of a grid row: -1 for a child row or outside the list.
    int listRowOf(int gridRow) const;
    // The object of a grid row (null for child rows and empty rows).
    vellora::MetaObject* itemOfGridRow(int gridRow) const;
    // 1 for an option's row, 0 otherwise.
    int rowKind(int gridRow) const;
    // The selected list rows, ascending, without duplicates.
    std::vector<int> selectedListRows();

    // False exactly while the properties panel shows this grid's own
    // properties (those of the nearest provider among the grid and its
    // parents); the grid repaints when it changes.
    bool propertiesShownElsewhere() const { return propertiesElsewhere_; }

    // How the cells show values: 0 plain texts, 1 the list's own drawing.
    int displayMode() const { return displayMode_; }
    void setDisplayMode(int mode) { displayMode_ = mode; }

    // ---- lock ----
    // Locked by the user or by the page; a list that may not be edited
    // stays locked. A change of isLocked() emits lockChanged.
    bool isLocked() const { return lock_.isLocked(); }
    void setLocked(bool state);
    void setPageLocked(bool state);
    void setEditable(bool editable) { lock_.setEditable(editable); }
    bool isEditable() const { return lock_.isEditable(); }
    // Shows the empty row to add items exactly when the grid is neither
    // locked nor sorted.
    void updateAddRow();

    // ---- order of the rows ----
    // How the view sorts the rows by name; the list keeps its own order.
    korr::ModelSortMode sortMode() const { return sortMode_; }
    void setSortMode(korr::ModelSortMode mode);
    bool isSorted() const { return sortMode_ != korr::ModelSortMode::None; }
    // Rows whose names start with the same word under one heading.
    bool isCondensed() const { return condensed_; }
    void setCondensed(bool condensed);
    // Reorders the list itself by the display names of its objects
    // (ignoring case; Ascending or Descending). Rows whose object is missing
    // keep their place and name; the others are sorted around them.
    bool sortItems(korr::ModelSortMode order);
    // The view index of a row of the item model (invalid when hidden, for
    // example folded away or under a sort that drops it).
    korr::ModelIndex viewIndexOfItem(int itemRow, int column = 0);

    // ---- the item selector ----
    // The candidates the Name cell's selector offers; setting it closes any
    // editor and drops the selector.
    void setObjectSource(korr::AbstractMetaObjectListModel* source);
    korr::AbstractMetaObjectListModel* objectSource() const { return objectSource_.get(); }
    // Opens the selector on the item row of `index` (of the item model).
    virtual wxWindow* openItemSelector(wxWindow* parent, const korr::ModelIndex& index);
    korr::MetaObjectSelector* itemSelector() const;
    int selectorRow() const { return selectorRow_; }
    bool isSelectorOpen() const;

    // ---- ModelEditorFactory ----
    // The Value cell: the object's in-place editor when it is writable; the
    // Name cell: the item selector while the add row is shown. None for a
    // heading of the condensed view, for several selected cells and for the
    // other kinds (concrete grids add theirs).
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::gui::wx::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;
    // The selector is kept for the next cell: it is only hidden.
    void destroyEditor(wxWindow* editor, korr::Model& model, const korr::ModelIndex& index,
                       const korr::gui::wx::ModelEditorStyle& style,
                       korr::ModelEditorHost* host) override;
    korr::Signal<bool> lockChanged;
    // Set when a change of the user's lock should mark the layout modified.
    std::function<void()> onLayoutModified;

    // ---- columns ----
    std::vector<std::int32_t> columns() const;
    // Keeps the widths of the columns shown as weights (unless loading),
    // then shows the kinds with their weights.
    void setColumns(std::vector<std::int32_t> kinds);
    // The stored weight of a kind, else its default.
    virtual double columnWeight(int kind) const { return weights_.weight(kind); }
    virtual double defaultColumnWeight(int kind) const { return txcore::defaultColumnWeight(kind); }
    // The weights of the columns shown go into the map under their kinds.
    void storeColumnWeights();
    // The columns take the weights of their kinds.
    void applyColumnWeights();
    // Every kind the map holds back to its default.
    void resetColumnWeights();
    const ColumnWeights& weights() const { return weights_; }
    // Stores a kind's weight (kept only when usable; see ColumnWeights).
    void setColumnWeight(int kind, double weight) { weights_.set(kind, weight); }

    // ---- keys ----
    // Tab, Escape, Page Up and Page Down; true when the key was used.
    virtual bool onNavigationKey(wxKeyEvent& event);
    // Moves the current cell by rows and columns (clamped), extending the
    // selection from its anchor when asked; true when the selection moved.
    bool moveCurrent(int rowStep, int columnStep, bool extend);

    // The current cell, items, column weights and lock: "selection",
    // "objects", "column_stretch", "locked".
    virtual void serialize(korr::Archive& archive);
    bool isLoading() const { return loading_; }

    // ---- font sizing ----
    // The size (points; 0: the system's) and its bounds for the automatic
    // size; "Default" takes the preference "Auto Font Size on Lists".
    bool isAutoFontSize() const;
    korr::YesNoDefault autoFontSize() const { return autoFontSize_; }
    void setAutoFontSize(korr::YesNoDefault mode);
    double fontSize() const { return fontSize_; }
    void setFontSize(double size);
    double minFontSize() const { return minFontSize_; }
    double maxFontSize() const { return maxFontSize_; }
    void setMinFontSize(double size);
    void setMaxFontSize(double size);
    // The grid takes the size (0 or less: the system's), never below the
    // user's smallest font size.
    void applyFontSize(double size);
    // The largest size at which the first name fills its column and every
    // other cell but the value's fits, within the bounds; only in auto mode.
    virtual void autoSizeFont();

    // Catches up with the model when it changed since the last time and
    // the grid is shown: a list that changed as a whole is laid out again;
    // when only live values of some rows changed, just the cells showing
    // them (the whole row where the model says so) are drawn again. True
    // when it did either.
    bool relayoutIfDirty();

    void onKeyDown(wxKeyEvent& event) override;
    // Page Up and Page Down in an open editor move to the next row's editor.
    void onEditorKey(wxKeyEvent& event) override;

    // ---- values ----
    // The calibration the grid writes: its session's ECU (null without).
    vellora::ICalibration* currentCalibration() const;
    // The objects of the selected rows, in row order, each once.
    std::vector<vellora::MetaObject*> selectedObjects();

    // The grid's answers to the keyboard scheme.
    class Keys : public korr::IKbdDelegate
    {
    public:
        explicit Keys(AbstractVdfItemGrid& grid) : grid_(grid) {}
        bool stepValue(int direction, int kind, bool scaled) override;
        bool startEdit(const korr::String& text, wxWindow** popup) override;
        void navigate(wxNavigationKeyEvent& event) override;
        wxWindow* currentCellPosition(wxRect& cell) override;

    private:
        AbstractVdfItemGrid& grid_;
    };
    Keys& keys() { return keys_; }
    korr::GridKeyDispatcher& dispatcher() { return dispatcher_; }

    // Kind 0 the small step (1, or the object's "small_inc"), 1 the large
    // step (16, or its "large_inc"), 2 one count. Scaled: the scaled value
    // moves by direction x step; else the object steps in its own terms.
    // Not handled while an open knob editor's field has no selected text.
    bool stepValues(int direction, int kind, bool scaled);
    // A typed character (never Enter or F2, which the grid handles itself):
    // the Value cell's editor starting with it, or with several cells the
    // "Set value(s)" pop-up; what opened into *opened. Whether one opened.
    bool beginTyping(const korr::String& text, wxWindow** opened);

    // ---- IEditorChangeNotify ----
    void editorFinished(bool cancelled) override;

protected:
    using TreeGridAuto::destroyEditor;

private:
    // The proxies between the item model and the tree, for the sort mode and
    // the condensed flag; the selection is kept across.
    void rebuildChain();

    korr::GuardedPtr<VdfItemGridModel> items_;
    VdfItemSortingPolicy sortPolicy_;
    korr::RCPtr<korr::ModelProxySort> sortProxy_;
    korr::RCPtr<korr::ModelProxyFold> foldProxy_;
    bool condensed_ = false;
    korr::ModelSortMode sortMode_ = korr::ModelSortMode::None;
    korr::GuardedPtr<korr::AbstractMetaObjectListModel> objectSource_;
    wxWeakRef<korr::MetaObjectSelector> selector_;
    int selectorRow_ = -1;
    korr::SignalConnectionTemporary contentConnection_;
    korr::SignalConnectionTemporary propertiesConnection_;
    bool propertiesElsewhere_ = true;
    void updatePropertiesShown();
    Keys keys_{*this};
    korr::GridKeyDispatcher dispatcher_{&keys_};
    int displayMode_ = 0;
    ItemGridLock lock_;
    ColumnWeights weights_;
    bool loading_ = false;
    bool sizingFont_ = false;
    // The window's size at the last fit that a size event started: a fit
    // shows or hides a scroll bar, and the size event that follows with the
    // size unchanged must not fit again (a fit and its scroll bar would
    // chase each other for ever).
    wxSize sizeAtFit_{-1, -1};
    double fontSize_ = 0;
    double minFontSize_ = 7.0;
    double maxFontSize_ = 24.0;
    korr::YesNoDefault autoFontSize_ = korr::YesNoDefault::defaultChoice;
};

// The best size of a list view at a DPI percentage: at least 300 x 400 (at
// 100 %) and at most 8 pixels per percent wide; the height follows the rows
// below 400, the width the widest first-column text over that column's share
// of the width (0.4 when unknown).
struct ItemListSizeInput
{
    int dpiPercent = 100;
    int rowCount = 0;
    int rowHeight = 0;
    int rowSpacing = 0;
    double nameShare = 0;
    std::vector<int> nameWidths;
};
wxSize bestItemListSize(const ItemListSizeInput& input);

class VdfItemGrid : public AbstractVdfItemGrid
{
public:
    explicit VdfItemGrid(wxWindow* parent, long windowStyle = 0);
};

class VdfItemGridPanel : public AppViewPanel, public INameListView
{
public:
    VdfItemGridPanel(wxWindow* parent, const wxString& name, long style = wxTAB_TRAVERSAL);
    ~VdfItemGridPanel() override;

    VdfItemGrid* grid() const { return grid_; }
    VdfItemGridModel* model() const { return model_.get(); }
    // Shares the model with the grid and hands it the view's session.
    void setModel(VdfItemGridModel* model);
    void setCellRenderer(korr::ui::IGridCellRenderer* renderer);

    // The objects of the names (looked up in the session's definition,
    // unknown names skipped) set at `position` and after (-1: appended);
    // the number of rows added.
    int insertItemsByName(const std::vector<korr::String>& names, int position);
    int appendItemsByName(const std::vector<korr::String>& names) override
    {
        return insertItemsByName(names, -1);
    }
    // The objects of the selected rows.
    std::vector<vellora::MetaObject*> selectedItems();

    // The drag format of the panel's rows (null: its rows are not dragged).
    virtual const char* dragFormat() const { return nullptr; }
    // The names a drag of the selected rows carries: every selected row's.
    virtual std::vector<korr::String> draggedNames();
    // True when the rows have a drag format, the list is not locked and the
    // selection has names to drag.
    bool canDragSelection();
    // Starts the toolkit's drag of the selected rows (ItemRowDrag.h) for a
    // press of `button` at a screen point; false when nothing can be
    // dragged or another drag runs.
    bool beginRowDrag(int button, const wxPoint& screenPosition);
    // While the panel's own rows are being dragged.
    bool isDraggingOwnRows() const;
    // Whether a drag's source is a drag of this panel's rows.
    bool isOwnRowDrag(const korr::gui::wx::IDragSource* source) const;
    // The frame that follows the pointer during a drag of the rows.
    wxWindow* dragImage() const;
    // A drag of the rows (the names) was dropped where no window took it;
    // whether the panel took it itself (nothing here).
    virtual bool dropNotTaken(const std::vector<korr::String>& names,
                              const korr::gui::wx::DragInfo* info);

    // What the frame that follows the pointer says for dragged names: the
    // name for one, "Multiple Items" for several, nothing for none.
    static korr::String dragImageText(const std::vector<korr::String>& names);
    // That frame (with the options icon) over the panel's top-level
    // window; null without names. The caller shows and destroys it.
    wxWindow* createDragImage(const std::vector<korr::String>& names);

    // The drag data of a drag of the whole view (its docked window): the
    // names of every row in the panel's drag format, made once per drag
    // and kept until the next; null for a panel whose rows are not dragged.
    wxDataObject* viewDragData();

    // The objects the Name cell's item selector offers in a session (none
    // here: the list's rows are not chosen by name).
    virtual korr::AbstractMetaObjectListModel* itemCandidates(korr::ISession* session) const
    {
        return nullptr;
    }

    // A grid row was activated; nothing here.
    virtual void itemActivated(const korr::ModelIndex& index);
    // The grid catches up with the model when it marked itself for
    // repainting (each tick of the shared animation timer calls it, so a
    // burst of live values costs one repaint of what changed per tick).
    void refreshIfDirty();

    // ---- AppView ----
    void setSession(IViewSession* session) override;
    void serialize(korr::Archive& archive) override;
    void collectObjects(ViewObjectList& list) override;
    void setPageBackground(const wxColour& colour) override;
    void refresh() override;
    void selectAll() override;
    void selectNone() override;
    // The grid's text size under "Appearance" ("Font Size", "Minimum Font
    // Size", "Maximum Font Size", "Auto Font Size"), "Alpha Sort" (editable
    // only with a live sort) and "Condensed" under "Arrangement", the column
    // switches under "Columns" and the selection's text under "Selection".
    void defineProperties(korr::PropertyModel& model) override;

    // ---- value changes of the selected objects ----
    // Each changes the writable objects of the selected rows through their
    // scaled values, as one undo step whose writes the ECU announces
    // together. "Percentage Change": x * percent / 100 (absolute) or x + x *
    // percent / 100 (additive). "Absolute Change": the scaled value plus the
    // amount, offered within +-(the largest max - min of the objects) and
    // starting at the amount confirmed last (in any view). The function
    // dialog (": Apply Function" after the title) opens with the list's last
    // expression ("v" at first) and runs each applied expression over the
    // objects' models, stopping at the first that fails. Cancelled dialogs
    // change nothing.
    void percentChange();
    void absoluteChange();
    void applyFunction();
    const korr::String& functionExpression() const { return functionExpression_; }
    // The function dialog open for the list, or null.
    wxWindow* functionDialog() const { return functionDialog_.get(); }
    // The expression applied by the function dialog (also its entry point).
    void runFunction(const korr::String& expression);

    bool onPercentChange(bool checked, ActionEventArgs& args) override;
    bool onAbsoluteChange(bool checked, ActionEventArgs& args) override;
    bool onFunction(bool checked, ActionEventArgs& args) override;

    // ---- columns shown ----
    // The switchable columns: the name (kind 0, on at first), the
    // identifier (13), the display identifier (14), the long identifier
    // (15) and the description (16). They always lead the grid's columns in
    // that order, followed by the model's other columns in their own order.
    enum ColumnSwitch
    {
        kShowName,
        kShowIdentifier,
        kShowDisplayIdentifier,
        kShowLongIdentifier,
        kShowDescription,
        kColumnSwitchCount
    };
    static int switchKind(ColumnSwitch which);
    bool showsColumn(ColumnSwitch which) const { return columnSwitches_[which]; }
    // Stores the switch and, unless suspended, rebuilds the columns.
    void setShowsColumn(ColumnSwitch which, bool on);
    void rebuildColumns();

    // ---- sorting ----
    // Whether the sort commands set a live sort mode of the view (true) or
    // reorder the list itself once (false, here). Only a live sort makes
    // "Alpha Sort" editable.
    virtual bool sortsLive() const { return false; }
    // The live sort mode of the grid's view and its setter.
    virtual korr::ModelSortMode liveSortMode() const;
    virtual void setLiveSortMode(korr::ModelSortMode mode);
    // The sort commands: nothing while locked; a live sort takes the mode,
    // otherwise Ascending and Descending reorder the list by name for good.
    void sortList(korr::ModelSortMode order);
    // Reorders the list's items by name once (their rows keep what they
    // hold); false when the list cannot be reordered.
    bool sortItems(korr::ModelSortMode order);
    bool onSortAscending(bool checked, ActionEventArgs& args) override;
    bool onSortDescending(bool checked, ActionEventArgs& args) override;
    bool onSortNone(bool checked, ActionEventArgs& args) override;

    // Rows condensed into groups by the first word of their names (the
    // grid's view).
    virtual bool isCondensed() const;
    virtual void setCondensed(bool condensed);

    // ---- lock ----
    // Before a change of the list's items: a list that may not be edited
    // stays locked; a locked one asks "View is locked.  Unlock the view?"
    // and unlocks on Yes. Whether the list may now be changed.
    bool ensureUnlocked();
    // An empty row before the current one, while the add row shows.
    bool insertItem();
    bool onInsert(bool checked, ActionEventArgs& args) override;
    bool onLockGrid(bool checked, ActionEventArgs& args) override;
    // No lock button in the caption (the list of every option).
    void hideLockButton();
    // The list may be edited (or not); the caption is rebuilt.
    void makeEditable(bool editable);
    bool showsLockButton() const { return showLockButton_; }
    // The lock button in the view's caption, or null.
    DockButton* lockButton() const { return lockButton_.get(); }
    void setDockedWindow(DockedWindow* window, DockedWindowInfo* tab) override;
    // The page's lock changed (the docked window's flags follow it).
    void dockedWindowFlagsChanged(DockedWindow* window) override;

    // The object of the first selected row becomes the session's current
    // object (on every selection change of the grid, too).
    void updateCurrentObject();

    // ---- names and the clipboard ----
    bool hasSelection();
    // The selection as text, and back (marks the layout modified).
    korr::String selectionText();
    void setSelectionText(const korr::String& text);
    // The display names of the selected rows, or of every row, appended.
    void selectedNames(std::vector<korr::String>& names);
    void allNames(std::vector<korr::String>& names);
    // The definition's objects of the names inserted at `row` (-1: at the
    // end), each name once; unknown names are skipped, and with
    // skipExisting so are objects the list holds already. Asks to unlock
    // first. The number of rows added.
    int pasteNames(const std::vector<korr::String>& names, int row, bool skipExisting);
    void copy() override;
    void cut() override;
    void paste() override;
    bool deleteSelection() override;

    // ---- size and menu ----
    // The view's best size from its rows (see bestItemListSize).
    void updateBestSize();
    void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                             wxContextMenuEvent* event) override;

protected:
    // A drag of the selected rows begins: true when the panel started a
    // drag of its own instead (nothing here).
    virtual bool startPanelDrag() { return false; }
    // The session the model takes from a view session.
    static korr::ISession* modelSession(IViewSession* session);

private:
    void dragSelection();
    // The docking framework asks the view for the data of a drag of its
    // docked window.
    void onSourceQuery(DockSourceQueryEvent& event);
    // Enter closes the grid's in-place editor keeping the edit and goes
    // on; Escape closes it discarding the edit and stops there.
    void onPanelKey(wxKeyEvent& event);

    // The writable objects of the selection.
    std::vector<vellora::MetaObject*> writableSelection();

    // The value editor is open: an in-place editor over exactly one
    // selected cell, in the second column.
    wxTextEntry* openValueEditor();
    void updateLockButton();

    bool columnSwitches_[kColumnSwitchCount] = {true, false, false, false, false};
    bool suspendColumns_ = false;
    bool showLockButton_ = true;
    korr::RCPtr<DockButton> lockButton_;
    std::unique_ptr<ItemRowDrag> rowDrag_;
    std::unique_ptr<ComponentDragData> viewDragData_;
    korr::String functionExpression_;
    wxWeakRef<wxWindow> functionDialog_;
    VdfItemGrid* grid_ = nullptr;
    korr::RCPtr<VdfItemGridModel> model_;
    korr::RCPtr<korr::gui::wx::AnimTimer> animTimer_;
    korr::SignalConnectionTemporary tickConnection_;
    korr::SignalConnectionTemporary contentConnection_;
};

} // namespace txcore
