#pragma once
// Record-list models: a container of plain records shown as rows, one field
// of the record per column.
//
// A list is composed from templates instead of written as a model class:
//
//   RandomAccessModelBase<T, Container>  the records (row r is items()[r]), an
//                                        optional prototype record for an append
//                                        row, removal and moving of rows
//   ModelAddTraits<Base, Traits>         the traits object (FieldTraits.h): texts,
//                                        data, editing, flags, colours, headers,
//                                        in-place editors, the cell renderer
//   RandomAccessModel<T, Container, Traits>  adds sorting by a field
//   DequeModel<T, Traits>, VectorModel<T, Traits>  the usual containers
//
// Records are values, shared or counted pointers (std::shared_ptr, RCPtr,
// RefCountedGuardedPtr) or raw pointers; UniqueVector<T> holds records that
// the list owns on the heap. The container needs random access, begin() + n,
// insert, erase, push_back, clear and size. Moving rows exchanges records
// through swap and rotate, which copy or move the record values.
//
// A model is filled with append and insertItem, or by assigning items() and
// calling emitReset(). Rows out of range answer empty, Empty, 0 or false; no
// operation throws on its own. Slots and setters may destroy the model: the
// operations notice it through a guarded pointer and then emit nothing more.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/ui/DestroyLater.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/GridCellRenderer.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelEditorFactory.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace korr {

template <class T, class Container = std::deque<T>>
class RandomAccessModelBase : public Model
{
public:
    using Record = T;
    using ContainerType = Container;

    Container& items() { return items_; }
    const Container& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }
    bool isValidRow(int row) const { return row >= 0 && row < count(); }
    // The record of a valid row.
    T& at(int row) { return items_[static_cast<std::size_t>(row)]; }
    const T& at(int row) const { return items_[static_cast<std::size_t>(row)]; }

    // With a prototype the row after the last one is an append row: setting
    // data on it appends a copy of the prototype first.
    void setPrototype(const T& record) { prototype_.emplace(record); }
    void clearPrototype() { prototype_.reset(); }
    const T* prototype() const { return prototype_ ? &*prototype_ : nullptr; }

    // Inserts the record before row `row`, or appends it when `row` is not a
    // valid row; then rowsInserted for its row and a reset.
    void insertItem(int row, const T& record)
    {
        if (isValidRow(row)) {
            items_.insert(items_.begin() + row, record);
        } else {
            row = count();
            items_.push_back(record);
        }
        GuardedPtr<Model> self(this);
        emitRowsInserted(ModelIndex::root(), row, row);
        if (self)
            emitReset();
    }
    void append(const T& record) { insertItem(-1, record); }

    // --- Model ----------------------------------------------------------

    // The number of records, whatever the parent.
    int rowCount(const ModelIndex& = ModelIndex::root()) const override { return count(); }
    bool isValidIndex(const ModelIndex& index) const override { return isValidRow(index.row()); }
    bool insertRow(int, const ModelIndex& = ModelIndex::root()) override { return false; }
    // Removes a valid row (rowsRemoved) and resets.
    bool removeRow(int row, const ModelIndex& = ModelIndex::root()) override
    {
        if (!isValidRow(row))
            return false;
        GuardedPtr<Model> self(this);
        removeAt(row);
        if (self)
            emitReset();
        return true;
    }
    void selectionAction(const ModelSelection&) override {}
    // One selected index: removeRow. More: the selected rows from the last to
    // the first (rowsRemoved for each), then one reset. Always true.
    bool removeRows(const ModelSelection& selection) override
    {
        if (selection.isEmpty())
            return true;
        if (selection.count() == 1) {
            removeRow(selection.at(0).row(), ModelIndex::root());
            return true;
        }
        const std::vector<int> rows = selection.sortedRows();
        GuardedPtr<Model> self(this);
        for (auto it = rows.rbegin(); it != rows.rend() && self; ++it)
            if (isValidRow(*it))
                removeAt(*it);
        if (self)
            emitReset();
        return true;
    }
    // Moves each selected row one place up (direction < 0) or down. Needs at
    // least two rows; false, with nothing moved, when a row would leave the
    // list.
    bool moveRows(const ModelSelection& selection, int direction) override
    {
        const std::vector<int> rows = selection.sortedRows();
        if (rows.size() < 2 || rows.back() >= count())
            return false;
        using std::swap;
        if (direction < 0) {
            if (rows.front() == 0)
                return false;
            for (int row : rows)
                swap(at(row - 1), at(row));
        } else {
            if (rows.back() == count() - 1)
                return false;
            for (auto it = rows.rbegin(); it != rows.rend(); ++it)
                swap(at(*it), at(*it + 1));
        }
        emitReset();
        return true;
    }

    // --- Operations of the record lists ---------------------------------

    // Removes every record: rowsRemoved for all of them (when there were
    // any), then a reset.
    virtual void clear()
    {
        const int n = count();
        items_.clear();
        GuardedPtr<Model> self(this);
        if (n > 0)
            emitRowsRemoved(ModelIndex::root(), 0, n - 1);
        if (self)
            emitReset();
    }
    // Erases the record of a valid row and emits rowsRemoved; no reset.
    virtual void removeAt(int row)
    {
        if (!isValidRow(row))
            return;
        items_.erase(items_.begin() + row);
        emitRowsRemoved(ModelIndex::root(), row, row);
    }
    // Drag-and-drop reordering: moves the selected rows as one block before
    // row `target` (-1: the end), keeping their order, and resets. Returns
    // the first row of the moved block, or -1 when no valid row was selected.
    virtual int moveRowsTo(const ModelSelection& selection, int target)
    {
        std::vector<int> rows = selection.sortedRows();
        rows.erase(
            std::remove_if(rows.begin(), rows.end(), [this](int row) { return !isValidRow(row); }),
            rows.end());
        if (rows.empty())
            return -1;
        if (target < 0 || target > count())
            target = count();
        int shift = 0;
        int result = -1;
        // From the last selected row to the first: rows above the target have
        // moved down by one place for every block row already put before them.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            int r = *it;
            if (target < r)
                r += shift;
            if (r < target)
                --target;
            if (result == -1)
                result = target;
            else if (r < target)
                --result;
            moveRecord(r, target);
            if (target < r)
                ++shift;
        }
        emitReset();
        return result;
    }
    // The grid's renderer of this model's cells; none here.
    virtual RCPtr<ui::IGridCellRenderer> createRenderer() { return {}; }

protected:
    // Moves the record at `from` to position `to`; the records between shift
    // by one place.
    void moveRecord(int from, int to)
    {
        auto begin = items_.begin();
        if (from < to)
            std::rotate(begin + from, begin + from + 1, begin + to + 1);
        else if (to < from)
            std::rotate(begin + to, begin + from, begin + from + 1);
    }

    Container items_;
    std::optional<T> prototype_;
};

template <class M>
class ModelTraitsRenderer;

// Joins a record-list base with a traits class. `Base` provides Record,
// count(), isValidRow(), at(row), prototype(), insertItem(row, record) and the
// virtual createRenderer(); RandomAccessModelBase does.
template <class Base, class Traits>
class ModelAddTraits : public Base, public ui::ModelEditorFactory
{
public:
    using Record = typename Base::Record;
    using TraitsType = Traits;

    using Base::Base;

    Traits& traits() { return traits_; }
    const Traits& traits() const { return traits_; }

    // --- Model ----------------------------------------------------------

    String text(const ModelIndex& index, int role) const override
    {
        if (!this->isValidRow(index.row()))
            return String();
        return traits_.fieldText(this->at(index.row()), index, role);
    }
    // Row -1: the header data of the column.
    Variant data(const ModelIndex& index, int role) const override
    {
        if (index.row() < 0)
            return traits_.fieldHeaderData(index.column(), role);
        if (!this->isValidRow(index.row()))
            return Variant();
        return traits_.fieldData(this->at(index.row()), index, role);
    }
    // Sets a field of a record (changed for the cell when the record changed),
    // or, on the append row, appends a copy of the prototype and sets it there.
    bool setData(const ModelIndex& index, const Variant& value, int role) override
    {
        GuardedPtr<Model> self(this);
        if (this->isValidRow(index.row())) {
            const SetResult result = setRecord(index, value, role, self);
            if (result != SetResult::Unchanged)
                return result == SetResult::Changed;
        }
        const Record* prototype = this->prototype();
        if (index.row() != this->count() || !prototype)
            return false;
        this->insertItem(this->count(), Record(*prototype));
        if (!self || !this->isValidRow(index.row()))
            return false;
        return setRecord(index, value, role, self) == SetResult::Changed;
    }
    Variant columnHeaderData(const ModelIndex& index, int role) const override
    {
        const auto* field = traits_.field(index.column());
        if (!field)
            return role == DisplayRole ? Variant(String()) : Variant();
        switch (role) {
        case DisplayRole:
            return Variant(traits_.columnTitle(index.column()));
        case SecondTextRole:
            return Variant(field->description);
        case ColumnIdRole:
            return Variant(field->id);
        default:
            return Variant();
        }
    }
    void setDataRange(const ModelIndex& index, int, int) override
    {
        if (this->isValidRow(index.row()))
            this->emitReset();
    }
    // The first row whose column-0 text for the role matches.
    ModelIndex findText(const String& text, int role, bool caseSensitive) const override
    {
        for (int row = 0; row < this->count(); ++row) {
            const String t = traits_.fieldText(this->at(row), ModelIndex(row, 0), role);
            if (caseSensitive ? t == text : t.IsSameAs(text, false))
                return ModelIndex(row, 0);
        }
        return ModelIndex();
    }
    String rowTitle(int, const ModelIndex& = ModelIndex::root()) const override { return String(); }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override
    {
        return traits_.fieldCount();
    }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return traits_.columnTitle(column);
    }
    // The field's flags for a valid row; 0 for a row that maps to no record.
    ModelFlags flags(const ModelIndex& index) const override
    {
        if (!this->isValidRow(index.row()))
            return ModelFlags();
        return traits_.fieldFlags(this->at(index.row()), index.column());
    }
    Variant cellData(const ModelIndex& index, int role) const override
    {
        if (!this->isValidRow(index.row()))
            return Variant();
        return traits_.fieldData(this->at(index.row()), ModelIndex(0, index.column()), role);
    }
    bool colour(const ModelIndex& index, int role, RgbaColour& colour) const override
    {
        if (!this->isValidRow(index.row()))
            return false;
        return traits_.fieldAttribute(this->at(index.row()), index, role, colour);
    }
    int columnSpan(const ModelIndex&) const override { return 1; }
    int rowSpan(const ModelIndex&) const override { return 1; }

    RCPtr<ui::IGridCellRenderer> createRenderer() override
    {
        return RCPtr<ui::IGridCellRenderer>(new ModelTraitsRenderer<ModelAddTraits>(this));
    }

    // --- In-place editors -----------------------------------------------

    // The editor function of the cell's field, with its record, or for the
    // append row with the prototype (a default record when there is none).
    wxWindow* createEditor(wxWindow* parent, Model& requester, const ModelIndex& index,
                           const ui::ModelEditorStyle& style, ModelEditorHost* host) override
    {
        FieldTraitsEditorParams params;
        params.model = this;
        params.parent = parent;
        params.index = mapFromRequester(&requester, index);
        params.style = style;
        params.host = host;
        params.columnStyle = traits_.columnStyleOf(params.index.column());
        if (this->isValidRow(params.index.row()))
            return traits_.createEditor(this->at(params.index.row()), params);
        params.forAppendRow = true;
        if (const Record* prototype = this->prototype())
            return traits_.createEditor(*prototype, params);
        if constexpr (std::is_default_constructible_v<Record>)
            return traits_.createEditor(Record(), params);
        else
            return nullptr;
    }
    // An editor of a record row goes to the traits' release hook; any other
    // is destroyed later.
    void destroyEditor(wxWindow* editor, Model& requester, const ModelIndex& index,
                       const ui::ModelEditorStyle&, ModelEditorHost*) override
    {
        const ModelIndex mapped = mapFromRequester(&requester, index);
        if (this->isValidRow(mapped.row()))
            traits_.releaseEditor(editor);
        else
            ui::destroyLater(editor);
    }

protected:
    ModelIndex mapFromRequester(const Model* requester, const ModelIndex& index) const
    {
        return requester ? requester->mapIndexTo(index, this) : index;
    }

    Traits traits_;

private:
    enum class SetResult
    {
        Changed,
        Unchanged,
        Died, // a setter destroyed the model
    };

    // The field's setter, then the setter of the role; a setter may destroy
    // the model, so nothing of it is touched afterwards unless it lives.
    SetResult setRecord(const ModelIndex& index, const Variant& value, int role,
                        const GuardedPtr<Model>& self)
    {
        const auto* field = traits_.field(index.column());
        if (!field)
            return SetResult::Unchanged;
        bool changed =
            field->setFunction && field->setFunction(this->at(index.row()), index, value, role);
        if (!self)
            return SetResult::Died;
        if (!changed) {
            auto it = field->setFunctions.find(role);
            if (it == field->setFunctions.end() || !it->second)
                return SetResult::Unchanged;
            changed = it->second(this->at(index.row()), value);
            if (!self)
                return SetResult::Died;
        }
        if (!changed)
            return SetResult::Unchanged;
        this->emitChanged(ModelSelection(index));
        return SetResult::Changed;
    }
};

// A record list with sorting by a field: the traits' compare orders the
// records.
template <class T, class Container, class Traits>
class RandomAccessModel : public ModelAddTraits<RandomAccessModelBase<T, Container>, Traits>,
                          public ModelSortPolicy
{
public:
    // Row numbers of `requester` are mapped into this model first. Rows that
    // map to no record go last. The order of equal rows is not kept.
    void sort(const Model* requester, std::vector<int>& rows, int column,
              ModelSortMode mode) const override
    {
        if (mode != ModelSortMode::Ascending && mode != ModelSortMode::Descending)
            return;
        const Model* from = requester ? requester : this;
        // (record, row of the requester): the records are looked up once, so
        // the comparisons touch only the records themselves.
        std::vector<std::pair<const T*, int>> keyed;
        keyed.reserve(rows.size());
        std::vector<int> unmapped;
        for (int row : rows) {
            const int own = from->mapIndexTo(ModelIndex(row, column), this).row();
            if (this->isValidRow(own))
                keyed.emplace_back(&this->at(own), row);
            else
                unmapped.push_back(row);
        }
        const bool ascending = mode == ModelSortMode::Ascending;
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            const int c = this->traits_.compare(*a.first, *b.first, column);
            return ascending ? c < 0 : c > 0;
        });
        std::size_t i = 0;
        for (; i < keyed.size(); ++i)
            rows[i] = keyed[i].second;
        for (int row : unmapped)
            rows[i++] = row;
    }
};

template <class T, class Traits>
using DequeModel = RandomAccessModel<T, std::deque<T>, Traits>;

template <class T, class Traits>
using VectorModel = RandomAccessModel<T, std::vector<T>, Traits>;

// Draws the cells of a record list: a field's draw function when it has one,
// else the background and then the record's image (fields that show icons)
// or the default content.
template <class M>
class ModelTraitsRenderer : public AbstractBitmapGridCellRenderer
{
public:
    explicit ModelTraitsRenderer(M* model) : model_(model) {}

    M* model() const { return model_.get(); }

    void draw(ui::GridCellRenderInfo& info) override
    {
        M* model = model_.get();
        if (!model) {
            AbstractBitmapGridCellRenderer::draw(info);
            return;
        }
        const ModelIndex index = cellInModel(info, *model);
        const bool valid = model->isValidRow(index.row());
        const auto* field = model->traits().field(index.column());
        if (valid && field && field->drawFunction) {
            FieldTraitsDrawParams params{model, index, &info, this};
            if (field->drawFunction(model->at(index.row()), params))
                return;
            // The draw function may have destroyed the model.
            model = model_.get();
            if (!model) {
                AbstractBitmapGridCellRenderer::draw(info);
                return;
            }
        }
        drawBackground(info);
        if (valid && field && field->showsIcon)
            drawImage(info,
                      model->traits().fieldIcon(model->at(index.row()), index, isSelected(info)));
        else
            drawContent(info);
    }

    // The content's width plus the larger of the image's width and the margin.
    int bestWidth(ui::GridCellRenderInfo& info) override
    {
        int image = 0;
        if (M* model = model_.get()) {
            const ModelIndex index = cellInModel(info, *model);
            const auto* field = model->traits().field(index.column());
            if (model->isValidRow(index.row()) && field && field->showsIcon)
                image = imageWidth(
                    model->traits().fieldIcon(model->at(index.row()), index, isSelected(info)));
        }
        return contentWidth(info) + std::max(image, margin());
    }

private:
    ModelIndex cellInModel(const ui::GridCellRenderInfo& info, const M& model) const
    {
        const ModelIndex index = cellIndex(info);
        const Model* grid = gridModel(info);
        return grid ? grid->mapIndexTo(index, &model) : index;
    }

    GuardedPtr<M> model_;
};

} // namespace korr
