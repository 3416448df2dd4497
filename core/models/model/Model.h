#pragma once
// The item-model interface behind every list, tree, table and grid.
//
// A model answers questions about cells (text, typed data, flags, colours,
// spans) addressed by a ModelIndex, reports its row and column counts under a
// parent index, and announces changes through signals. Models stack: a proxy
// has a source model and maps indexes and selections between itself and its
// source; the bottom of a stack is its root model.
//
// Every operation of this base has two forms. Without a source model it gives
// a fixed default answer (the "no source" answer in the comments below). With
// a source (a proxy) it maps the index with mapToSource, selections with
// mapSelectionToSource, and answers with the source's answer: "forwarded".
// Concrete models override what they hold; proxies override the mappings.
//
// Calling order that views and proxies rely on: a model first changes its
// data, then emits rowsInserted/rowsRemoved (or the column signals), then
// emitReset() or emitChanged(...). A structural reset is announced by
// emitAboutToReset() before the change and emitStructureReset() after it.
//
// Queries are const; models that compute answers lazily (sorting and
// filtering proxies) keep their caches mutable. An override of an operation
// with a default argument (rowCount, columnCount, index, ...) repeats the
// default, or calls without the argument stop compiling on the subclass.
// Mutating operations and emissions may be reached from slots that destroy
// the model; the base notices that through a guarded pointer where it would
// otherwise touch the model afterwards. Models belong to the main
// thread and nothing here locks. Models are held through reference-counted
// and guarded pointers; views and proxies learn from their guarded pointers
// when a model has gone.
#include "core/foundation/base/Flags.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/ModelIndex.h"
#include "core/models/model/ModelSelection.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/ColourText.h"

#include <array>
#include <cstdint>
#include <vector>

namespace korr {

// Roles of text and data requests.
enum ModelRole : int
{
    DisplayRole = 5,           // display text; a column header's title
    SecondTextRole = 6,        // a second text of a cell; a column header's description
    HintRole = 8,              // hint text (property rows)
    CheckStateRole = 9,        // check state of a checkable cell (Bool Variant)
    ImageRole = 10,            // the cell's image (Bitmap or Icon Variant)
    SelectedImageRole = 11,    // the image while the cell is drawn selected
    ColumnIdRole = 12,         // integer id of the field shown in a column (-1: none)
    ValueRole = 13,            // the cell's value; display text falls back to it
    SortRole = 14,             // when present it orders rows instead of the display text
    TextColourRole = 15,       // colour query: text colour
    BackgroundColourRole = 16, // colour query: background colour
    IdentifierTextRole = 17,   // identifier text (property rows)
};

// Bits of the cell flags.
enum class ModelFlag : unsigned
{
    Enabled = 0x01,       // keyboard navigation skips rows without it
    Editable = 0x02,      // views start an editor only when it is set
    Bit2 = 0x04,          // part of the default set; its meaning belongs to the views
    ShowsDefault = 0x08,  // the cell shows a default value (property rows)
    Group = 0x10,         // group or category row; not counted for tree indentation
    Checkable = 0x20,     // the view draws a check box from CheckStateRole and toggles it
    Highlighted = 0x40,   // record lists answer the background with their highlight colour
    CheckReadOnly = 0x80, // the view does not toggle the check box
};
using ModelFlags = Flags<ModelFlag>;
// The flags of a valid cell unless a model says otherwise: bits 0, 1 and 2.
inline constexpr ModelFlags kDefaultModelFlags = ModelFlags::fromBits(7);

enum class ModelSortMode : int
{
    None = 0,
    Ascending = 1,
    Descending = 2,
};
// "None", "Ascending", "Descending": the names of the modes in their text
// form and in property editors, indexed by mode.
const std::array<const char*, 3>& modelSortModeNames();

// A sort order that a model offers for its own rows, as a second base.
class ModelSortPolicy
{
public:
    virtual ~ModelSortPolicy() = default;
    // Reorders `rows` (row numbers of the implementing model) by the values of
    // `column`. `requester` is the model that asks; the implementation maps
    // indexes from it. Modes other than Ascending and Descending leave the
    // rows unchanged.
    virtual void sort(const Model* requester, std::vector<int>& rows, int column,
                      ModelSortMode mode) const = 0;
};

class Model : public RefCountedGuardedObject
{
public:
    // Cells changed; an empty selection means that everything may have
    // changed (a reset of the views). The model is the emitter.
    Signal<const ModelSelection&, const Model*> changed;
    // Rows first to last (inclusive) were inserted under the parent.
    Signal<const ModelIndex&, int, int> rowsInserted;
    // Rows first to last were removed under the parent.
    Signal<const ModelIndex&, int, int> rowsRemoved;
    Signal<const ModelIndex&, int, int> columnsInserted;
    Signal<const ModelIndex&, int, int> columnsRemoved;
    // A structural reset is about to happen / happened.
    Signal<> aboutToReset;
    Signal<> reset;
    // This model and its new source model.
    Signal<Model*, Model*> sourceModelChanged;

    Model() = default;
    ~Model() override;
    // The copy gets its own signals, each starting with the copied signal's
    // connections, and the same emission depth.
    Model(const Model& other) = default;
    // A model's signals and connections are its identity: assignment keeps them.
    Model& operator=(const Model&) { return *this; }

    // --- Cell data ------------------------------------------------------

    // No source: empty. Forwarded.
    virtual String text(const ModelIndex& index, int role) const;
    // No source: Empty. Forwarded.
    virtual Variant data(const ModelIndex& index, int role) const;
    // No source: false. Forwarded.
    virtual bool setData(const ModelIndex& index, const Variant& value, int role);
    // No source: for DisplayRole the column title (under the root) as a String
    // Variant, else Empty. With a source: the mapped index, moved back to the
    // caller's row in the source, is forwarded.
    virtual Variant columnHeaderData(const ModelIndex& index, int role) const;
    // No source: false. With a source: the mapped index with the caller's row
    // restored is passed to the source's setData.
    virtual bool setColumnHeaderData(const ModelIndex& index, const Variant& value, int role);
    // No source: for DisplayRole the row title (under the root) as a String
    // Variant, else Empty. With a source: the mapped index with the caller's
    // column kept is forwarded.
    virtual Variant rowHeaderData(const ModelIndex& index, int role) const;
    // No source: false. With a source: the mapped index with the caller's
    // column kept is passed to the source's setData.
    virtual bool setRowHeaderData(const ModelIndex& index, const Variant& value, int role);
    // A bulk edit request of the views; the two integers are theirs. No
    // source: nothing. Forwarded.
    virtual void setDataRange(const ModelIndex& index, int a, int b);
    // The first top-level row whose column-0 text for the role equals `text`
    // (exactly, or ignoring case). No source: a scan of the rows. With a
    // source: the source's answer, not mapped.
    virtual ModelIndex findText(const String& text, int role, bool caseSensitive) const;

    // --- Shape ----------------------------------------------------------

    // No source: 0. Forwarded.
    virtual int rowCount(const ModelIndex& parent = ModelIndex::root()) const;
    // No source: empty. Forwarded (parent mapped).
    virtual String rowTitle(int row, const ModelIndex& parent = ModelIndex::root()) const;
    // No source: 1. Forwarded.
    virtual int columnCount(const ModelIndex& parent = ModelIndex::root()) const;
    // No source: empty. Forwarded (parent mapped).
    virtual String columnTitle(int column, const ModelIndex& parent = ModelIndex::root()) const;
    // No source: kDefaultModelFlags. Forwarded; 0 when the index maps to nothing.
    virtual ModelFlags flags(const ModelIndex& index) const;
    // Data of a cell independent of its row. No source: Empty. Forwarded.
    virtual Variant cellData(const ModelIndex& index, int role) const;
    // Fills `colour` for TextColourRole or BackgroundColourRole and answers
    // whether it did. No source: false. Forwarded.
    virtual bool colour(const ModelIndex& index, int role, RgbaColour& colour) const;
    // No source: false. Forwarded.
    virtual bool hasChildren(const ModelIndex& index) const;
    // No source: hasChildren(index). Forwarded.
    virtual bool canExpand(const ModelIndex& index) const;
    // No source: 1. Forwarded.
    virtual int columnSpan(const ModelIndex& index) const;
    virtual int rowSpan(const ModelIndex& index) const;
    // The index of a cell. No source: ModelIndex(row, column) without payload;
    // the parent is ignored. Not forwarded.
    virtual ModelIndex index(int row, int column,
                             const ModelIndex& parent = ModelIndex::root()) const;
    // No source: the root. With a source: the source's parent of the mapped
    // index, not mapped back.
    virtual ModelIndex parent(const ModelIndex& index) const;

    // --- Notification ---------------------------------------------------

    // Emits changed with an empty selection (a reset of the views).
    virtual void emitReset();
    // Emits changed with the selection. Emissions nested deeper than
    // kMaxEmitDepth on one model are dropped silently, so models that
    // re-emit into each other stop.
    virtual void emitChanged(const ModelSelection& selection);

    // --- Editing of rows and the tree state -----------------------------

    // Row -1 appends. No source: false. Not forwarded.
    virtual bool insertRow(int row, const ModelIndex& parent = ModelIndex::root());
    // No source: false. Not forwarded.
    virtual bool removeRow(int row, const ModelIndex& parent = ModelIndex::root());
    // Whether the row is shown expanded. No source: true only for the root.
    // Forwarded when the mapped index is valid, else true only for the root.
    virtual bool expandedState(const ModelIndex& index) const;
    // No source: false. Forwarded when the mapped index is valid; a mapped
    // index that is invalid answers true.
    virtual bool setExpandedState(const ModelIndex& index, bool expanded);
    // The views' action on a selection. No source: nothing. Forwarded.
    virtual void selectionAction(const ModelSelection& selection);
    // No source: false. Forwarded when the mapped selection is not empty.
    virtual bool removeRows(const ModelSelection& selection);
    // Moves the selected rows one place up (offset < 0) or down.
    // No source: false. Forwarded when the mapped selection is not empty.
    virtual bool moveRows(const ModelSelection& selection, int offset);
    // Drag and drop: moves `items` relative to `target` (position 1: after
    // it). No source: false. With a source: target and items are mapped;
    // nothing happens when the items map to nothing or the target to the
    // invalid index; on success a given `result` is mapped back from the source.
    virtual bool moveItems(int position, const ModelIndex& target, const ModelSelection& items,
                           ModelSelection* result);
    // Orders two rows: by their SortRole data when the first has a value
    // (neither Empty nor Null), else by their display texts ignoring case.
    // Negative, 0 or positive. Forwarded (both indexes mapped).
    virtual int compare(const ModelIndex& a, const ModelIndex& b) const;
    // 0 <= row < rowCount(parent) and 0 <= column < columnCount(parent).
    // Not forwarded.
    virtual bool isValidIndex(const ModelIndex& index) const;
    // No source: false. Forwarded.
    virtual bool isExpanded(const ModelIndex& index) const;
    // Whether the index stands at the root of what the model shows: the
    // root (invalid) index here; a model built for one object of a larger
    // tree answers for every index. Not forwarded.
    virtual bool isRooted(const ModelIndex& index) const { return index.isRoot(); }

    // --- The stack of models --------------------------------------------

    // The bottom of the stack: this model without a source.
    virtual Model* rootModel() const;
    // The model this one presents, or null.
    virtual Model* sourceModel() const;
    // Identity mappings unless a proxy overrides them.
    virtual ModelIndex mapToSource(const ModelIndex& index) const;
    virtual ModelIndex mapFromSource(const ModelIndex& index) const;
    // Through every model down to the root model, and back up.
    virtual ModelIndex mapToRoot(const ModelIndex& index) const;
    virtual ModelIndex mapFromRoot(const ModelIndex& index) const;
    // Index by index; indexes that map to nothing are left out.
    virtual ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const;
    virtual ModelSelection mapSelectionToRoot(const ModelSelection& selection) const;
    // Index by index, then anchor and current.
    virtual ModelSelection mapSelectionFromSource(const ModelSelection& selection) const;
    virtual ModelSelection mapSelectionToSource(const ModelSelection& selection) const;
    // Maps an index of this model into `target`, a model below this one in
    // the stack (or this model). The invalid index when target is not below.
    virtual ModelIndex mapIndexTo(const ModelIndex& index, const Model* target) const;
    // Maps an index of `model`, a model below this one (or this model), into
    // this model. The invalid index when model is not below.
    virtual ModelIndex mapIndexFrom(const Model* model, const ModelIndex& index) const;
    // The same for selections; empty when the other model is not in the stack.
    virtual ModelSelection mapSelectionTo(const ModelSelection& selection,
                                          const Model* target) const;
    virtual ModelSelection mapSelectionFrom(const Model* model,
                                            const ModelSelection& selection) const;
    // Emits sourceModelChanged(this, source).
    virtual void emitModelSignal(Model* source);

    // mapToRoot(index(row, column, root)).
    ModelIndex indexInRoot(int row, int column) const;

    // Emitters used by models after they changed.
    void emitRowsInserted(const ModelIndex& parent, int first, int last);
    void emitRowsRemoved(const ModelIndex& parent, int first, int last);
    void emitColumnsInserted(const ModelIndex& parent, int first, int last);
    void emitColumnsRemoved(const ModelIndex& parent, int first, int last);
    void emitAboutToReset();
    // Emits reset, then emitReset().
    void emitStructureReset();

    // The deepest nesting of changed emissions on one model that is still
    // delivered (counted from 0, so one more than this many are delivered).
    static constexpr std::uint32_t kMaxEmitDepth = 100;
    // The nesting depth of changed emissions, 0 when idle.
    std::int32_t emitDepth() const { return emitDepth_; }

private:
    void emitChangedSignal(const ModelSelection& selection);

    std::int32_t emitDepth_ = 0;
};

} // namespace korr
