#pragma once
// The general-purpose list model for dialogs that need a simple table
// without a model class of their own: each row is a StandardModelItem that
// stores its values per role and may hold one sub-item per column.
//
//   korr::StandardItemModel model;
//   model.setColumnTitles({translate("File"), translate("Size")});
//   auto item = korr::makeRC<korr::StandardModelItem>("a.txt", 7);
//   item->addCell(korr::makeRC<korr::StandardModelItem>("a.txt", 7));
//   item->addCell(korr::makeRC<korr::StandardModelItem>("12 KB", 7));
//   model.append(item);
//
// Items are shared by counted references: the model and the code that filled
// it may both hold one.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

#include <map>
#include <vector>

namespace korr {

class StandardModelItem : public RCObject
{
public:
    explicit StandardModelItem(int flags);
    // Also stores the text under DisplayRole.
    StandardModelItem(const String& text, int flags);
    ~StandardModelItem() override;

    // Stores the value under the role; always true.
    virtual bool setData(int role, const Variant& value);
    // The stored value, or a shared Empty Variant.
    virtual const Variant& data(int role) const;

    void setText(const String& text) { setData(DisplayRole, Variant(text)); }
    String text() const { return data(DisplayRole).toString(); }
    // An Icon or any Variant the toolkit turns into a bitmap.
    void setIcon(const Variant& icon) { setData(ImageRole, icon); }
    void check() { setData(CheckStateRole, Variant(true)); }
    bool isChecked() const { return data(CheckStateRole).toBool(); }
    // Appends the sub-item shown in the next column.
    void addCell(RCPtr<StandardModelItem> item) { cells_.push_back(std::move(item)); }
    const std::vector<RCPtr<StandardModelItem>>& cells() const { return cells_; }

    // Without cells: the item's own value in column 0 and Empty elsewhere.
    // With cells: the value of the cell of the column, Empty beyond them.
    const Variant& dataAt(int role, int column) const;
    // The same addressing; false for a column that has no value.
    bool setDataAt(int role, int column, const Variant& value);
    // The span of the item, or of the column's cell (1 beyond the cells).
    int spanAt(int column) const;

    ModelFlags flags() const { return ModelFlags::fromBits(static_cast<unsigned>(flags_)); }
    void setFlags(int flags) { flags_ = flags; }
    int span() const { return span_; }
    void setSpan(int span) { span_ = span; }
    int rowHint() const { return rowHint_; }
    void setRowHint(int hint) { rowHint_ = hint; }

    static const Variant& empty();

private:
    // The cell of a column, null beyond the cells; the item itself in column
    // 0 when it has no cells.
    const StandardModelItem* cellAt(int column) const;

    int flags_;
    std::map<int, Variant> roles_;
    std::vector<RCPtr<StandardModelItem>> cells_;
    int span_ = 1;
    int rowHint_ = 1;
};

// One field per column title; records read through the items.
class StandardModelItemTraits : public FieldTraits<RCPtr<StandardModelItem>>
{
public:
    StandardModelItemTraits();

    const std::vector<String>& columnTitles() const { return columnTitles_; }
    void setColumnTitles(const std::vector<String>& titles);

    String fieldText(const Record& item, const ModelIndex& index, int role) const;
    Variant fieldData(const Record& item, const ModelIndex& index, int role) const;
    ModelFlags fieldFlags(const Record& item, int column) const;
    // The display texts of the column, ignoring case.
    int compare(const Record& a, const Record& b, int column) const;

private:
    std::vector<String> columnTitles_;
};

class StandardItemModel : public DequeModel<RCPtr<StandardModelItem>, StandardModelItemTraits>
{
public:
    using Base = DequeModel<RCPtr<StandardModelItem>, StandardModelItemTraits>;

    // Replaces the column titles, then resets.
    void setColumnTitles(const std::vector<String>& titles);
    // The item of a row, or null.
    StandardModelItem* item(int row) const;

    String text(const ModelIndex& index, int role) const override;
    // A negative row gives Null, any other row without an item Empty.
    Variant data(const ModelIndex& index, int role) const override;
    // Stores the value in the item (changed for the cell); a cell the item
    // has no value for goes to the list's default.
    bool setData(const ModelIndex& index, const Variant& value, int role) override;
    ModelFlags flags(const ModelIndex& index) const override;
    Variant cellData(const ModelIndex& index, int role) const override;
    int columnSpan(const ModelIndex& index) const override;
    // The item's row hint.
    int rowSpan(const ModelIndex& index) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    String columnTitle(int column, const ModelIndex& parent = ModelIndex::root()) const override;
    // Column 0: identical texts, or texts equal but for letter case.
    ModelIndex findText(const String& text, int role, bool exact) const override;
    // Draws each item's icon in front of its text.
    RCPtr<ui::IGridCellRenderer> createRenderer() override;
};

// The renderer of the standard item model: the background, the item's icon
// (ImageRole) and then the text.
template <>
class ModelTraitsRenderer<StandardItemModel> : public AbstractBitmapGridCellRenderer
{
public:
    explicit ModelTraitsRenderer(StandardItemModel* model) : model_(model) {}

    StandardItemModel* model() const { return model_.get(); }
    void draw(ui::GridCellRenderInfo& info) override;
    // The text, the margin and the icon (less the margin when there is one).
    int bestWidth(ui::GridCellRenderInfo& info) override;

private:
    // The icon of the cell's item; Empty when there is none.
    Variant iconOf(const ui::GridCellRenderInfo& info) const;

    GuardedPtr<StandardItemModel> model_;
};

} // namespace korr
