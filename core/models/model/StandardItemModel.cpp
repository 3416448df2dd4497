/*
 * Keeps a table model whose rows are counted items holding role/value pairs, either directly or in
 * a list of cells. The model's read methods share one path: item() turns a row into an item,
 * dataAt() picks the cell for the column, and data() looks up the role. A missing row, cell or
 * role ends in an empty value rather than an error. Column titles live in the traits object and
 * alone decide the column count, whatever the items hold. The traits answer the same questions for
 * a bare record, and the renderer maps grid cells into this model before asking it for icons.
 */
#include "core/models/model/StandardItemModel.h"

namespace korr {

// ---------------------------------------------------------------------------
// StandardModelItem
// ---------------------------------------------------------------------------

StandardModelItem::StandardModelItem(int flags) : flags_(flags) {}

StandardModelItem::StandardModelItem(const String& text, int flags) : flags_(flags)
{
    setText(text);
}

StandardModelItem::~StandardModelItem() = default;

// One shared empty value, so that data() and dataAt() can return a reference even when nothing was
// found.
const Variant& StandardModelItem::empty()
{
    static const Variant value;
    return value;
}

// Stores the value even when it equals the old one and always answers true, so
// StandardItemModel::setData emits a change for a repeated value too.
bool StandardModelItem::setData(int role, const Variant& value)
{
    roles_[role] = value;
    return true;
}

const Variant& StandardModelItem::data(int role) const
{
    auto it = roles_.find(role);
    return it == roles_.end() ? empty() : it->second;
}

// An item without cells is its own cell for column 0 and has no other column. Once it has cells,
// its own roles are no longer reached by column: column 0 is then the first cell. The result may
// be null, also for an empty cell slot, so callers have to test it.
const StandardModelItem* StandardModelItem::cellAt(int column) const
{
    if (cells_.empty())
        return column == 0 ? this : nullptr;
    if (column < 0 || static_cast<std::size_t>(column) >= cells_.size())
        return nullptr;
    return cells_[static_cast<std::size_t>(column)].get();
}

const Variant& StandardModelItem::dataAt(int role, int column) const
{
    const StandardModelItem* cell = cellAt(column);
    return cell ? cell->data(role) : empty();
}

bool StandardModelItem::setDataAt(int role, int column, const Variant& value)
{
    auto* cell = const_cast<StandardModelItem*>(cellAt(column));
    return cell && cell->setData(role, value);
}

// Without cells the item's own span answers for every column, not just column 0: a span of 3 is
// returned for column 2 as well. With cells, a missing one counts as 1.
int StandardModelItem::spanAt(int column) const
{
    if (cells_.empty())
        return span_;
    const StandardModelItem* cell = cellAt(column);
    return cell ? cell->span_ : 1;
}

// ---------------------------------------------------------------------------
// StandardModelItemTraits
// ---------------------------------------------------------------------------

StandardModelItemTraits::StandardModelItemTraits()
{
    // A new model has one untitled column.
    setColumnTitles({String()});
}

// The titles are kept twice, as a plain list and as one field per title. The old fields are
// cleared first, since addField would otherwise add to them and the two would no longer match by
// column.
void StandardModelItemTraits::setColumnTitles(const std::vector<String>& titles)
{
    columnTitles_ = titles;
    fields.clear();
    for (const String& title : titles)
        addField(title);
}

String StandardModelItemTraits::fieldText(const Record& item, const ModelIndex& index,
                                          int role) const
{
    return item ? item->dataAt(role, index.column()).toString() : String();
}

Variant StandardModelItemTraits::fieldData(const Record& item, const ModelIndex& index,
                                           int role) const
{
    return item ? item->dataAt(role, index.column()) : Variant();
}

// Flags belong to the row: the column is ignored, and so are the flags of single cells.
ModelFlags StandardModelItemTraits::fieldFlags(const Record& item, int) const
{
    return item ? item->flags() : ModelFlags();
}

// Orders by display text without regard to case, so numbers sort as text: "10" comes before "9". A
// null record compares as an empty text.
int StandardModelItemTraits::compare(const Record& a, const Record& b, int column) const
{
    const ModelIndex index(0, column);
    return fieldText(a, index, DisplayRole).CmpNoCase(fieldText(b, index, DisplayRole));
}

// ---------------------------------------------------------------------------
// StandardItemModel
// ---------------------------------------------------------------------------

void StandardItemModel::setColumnTitles(const std::vector<String>& titles)
{
    // The titles change before the reset, so that slots asking for the column count already get
    // the new one.
    traits_.setColumnTitles(titles);
    emitReset();
}

// A borrowed pointer; the row's record keeps the ownership. Null means a row out of range or a
// null record in a valid row.
StandardModelItem* StandardItemModel::item(int row) const
{
    return isValidRow(row) ? at(row).get() : nullptr;
}

String StandardItemModel::text(const ModelIndex& index, int role) const
{
    const StandardModelItem* i = item(index.row());
    return i ? i->dataAt(role, index.column()).toString() : String();
}

Variant StandardItemModel::data(const ModelIndex& index, int role) const
{
    // A negative row gets the null value here, not the header data that ModelAddTraits::data would
    // return.
    if (index.row() < 0)
        return Variant(Variant::null);
    const StandardModelItem* i = item(index.row());
    return i ? i->dataAt(role, index.column()) : Variant();
}

bool StandardItemModel::setData(const ModelIndex& index, const Variant& value, int role)
{
    if (StandardModelItem* i = item(index.row())) {
        // The item stays alive while the model's slots run.
        const RCPtr<StandardModelItem> hold(i);
        if (i->setDataAt(role, index.column(), value)) {
            // A slot may destroy the model, so no member is touched after this.
            emitChanged(ModelSelection(index));
            return true;
        }
    }
    // Reached when the row has no item or the item has no cell for the column.
    return Base::setData(index, value, role);
}

ModelFlags StandardItemModel::flags(const ModelIndex& index) const
{
    const StandardModelItem* i = item(index.row());
    return i ? i->flags() : ModelFlags();
}

Variant StandardItemModel::cellData(const ModelIndex& index, int role) const
{
    const StandardModelItem* i = item(index.row());
    return i ? i->dataAt(role, index.column()) : Variant();
}

int StandardItemModel::columnSpan(const ModelIndex& index) const
{
    const StandardModelItem* i = item(index.row());
    return i ? i->spanAt(index.column()) : 1;
}

int StandardItemModel::rowSpan(const ModelIndex& index) const
{
    const StandardModelItem* i = item(index.row());
    return i ? i->rowHint() : 1;
}

int StandardItemModel::columnCount(const ModelIndex&) const
{
    return static_cast<int>(traits_.columnTitles().size());
}

String StandardItemModel::columnTitle(int column, const ModelIndex&) const
{
    const auto& titles = traits_.columnTitles();
    if (column < 0 || static_cast<std::size_t>(column) >= titles.size())
        return String();
    return titles[static_cast<std::size_t>(column)];
}

// Compares the whole text in both modes; `exact` only decides whether case counts. A null record
// reads as empty text, so searching for an empty text can stop at it.
ModelIndex StandardItemModel::findText(const String& text, int role, bool exact) const
{
    for (int row = 0; row < count(); ++row) {
        const String t = this->text(ModelIndex(row, 0), role);
        if (exact ? t == text : t.IsSameAs(text, false))
            return ModelIndex(row, 0);
    }
    return ModelIndex();
}

RCPtr<ui::IGridCellRenderer> StandardItemModel::createRenderer()
{
    return RCPtr<ui::IGridCellRenderer>(new ModelTraitsRenderer<StandardItemModel>(this));
}

// ---------------------------------------------------------------------------
// The renderer
// ---------------------------------------------------------------------------

Variant
ModelTraitsRenderer<StandardItemModel>::iconOf(const ui::GridCellRenderInfo& info) const
{
    StandardItemModel* model = model_.get();
    if (!model)
        return Variant();
    // The grid may show this model through proxies, so its row and column are mapped before an
    // item is looked up.
    ModelIndex index = cellIndex(info);
    if (const Model* grid = gridModel(info))
        index = grid->mapIndexTo(index, model);
    const StandardModelItem* item = model->item(index.row());
    return item ? item->dataAt(ImageRole, index.column()) : Variant();
}

void ModelTraitsRenderer<StandardItemModel>::draw(ui::GridCellRenderInfo& info)
{
    // The renderer can outlive the model; the guarded pointer is then null and the base class
    // draws the cell alone.
    if (!model_) {
        AbstractBitmapGridCellRenderer::draw(info);
        return;
    }
    drawBackground(info);
    const Variant icon = iconOf(info);
    if (!icon.isEmpty())
        drawImage(info, icon);
    // Drawn with or without an icon, so a cell can show both image and text.
    drawContent(info);
}

int ModelTraitsRenderer<StandardItemModel>::bestWidth(ui::GridCellRenderInfo& info)
{
    const int m = margin();
    const Variant icon = iconOf(info);
    const int image = icon.isEmpty() ? 0 : imageWidth(icon);
    return contentWidth(info) + m + (m > 0 ? image - m : image);
}

} // namespace korr
