#pragma once
// The columns of a record list: one field per column, each with its title and
// the functions that read, write, colour, edit and draw that field of a
// record.
//
// A list declares a traits class deriving from FieldTraits<Record> whose
// constructor adds the fields, and instantiates a record-list model with it
// (RandomAccessModel.h):
//
//   struct TargetTraits : korr::FieldTraits<Target>
//   {
//       TargetTraits()
//       {
//           addField(translate("Name")).displayTextFunction =
//               [](const Target& t) { return t.name; };
//           addField(translate("Type")).displayTextFunction =
//               [](const Target& t) { return t.typeName(); };
//       }
//   };
//   using TargetModel = korr::DequeModel<Target, TargetTraits>;
//
// The model calls the traits through its own Traits type, so a traits class
// changes the row order of sorting by declaring its own
// `int compare(const Record&, const Record&, int column) const`, and the fate
// of closed editors by declaring `void releaseEditor(wxWindow*) const`.
#include "core/foundation/base/String.h"
#include "core/foundation/values/Variant.h"
#include "core/models/model/GridCellRenderer.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/foundation/ui/DestroyLater.h"
#include "core/foundation/ui/SystemColour.h"

#include <functional>
#include <map>
#include <vector>

class wxWindow;

namespace korr {

// What an editor function receives.
struct FieldTraitsEditorParams
{
    Model* model = nullptr;
    wxWindow* parent = nullptr;
    // The cell being edited, in the terms of the model that made the editor.
    ModelIndex index;
    // The column's alignment and the grid's text style, and the grid that
    // hosts the editor (null outside a grid).
    ui::ModelEditorStyle style;
    ModelEditorHost* host = nullptr;
    // Set when the edited row is the append row (the record is the prototype).
    bool forAppendRow = false;
    // The field's column style, else the traits-wide default.
    int columnStyle = -1;
};

// What a draw function receives.
struct FieldTraitsDrawParams
{
    Model* model = nullptr;
    // The cell, in the terms of the model that draws it.
    ModelIndex index;
    ui::GridCellRenderInfo* info = nullptr;
    AbstractBitmapGridCellRenderer* renderer = nullptr;
};

// One column of a record list. Every function is optional.
template <class T>
struct ModelField
{
    String title;
    // Answered for the header's SecondTextRole.
    String description;
    // Carried for the application; the templates do not read them.
    int userValue = -1;
    String userText;
    // Answered for ColumnIdRole.
    int id = -1;
    // ORed with the default flags 7 to give the cell flags.
    unsigned flags = 0;

    // Gives the title instead of `title`.
    std::function<String()> titleFunction;
    // The DisplayRole text; without it the ValueRole data as text.
    std::function<String(const T&)> displayTextFunction;
    // The SecondTextRole text; without it the DisplayRole text.
    std::function<String(const T&)> secondTextFunction;
    // The cell flags instead of `flags` | 7.
    std::function<ModelFlags(const T&)> flagsFunction;
    // Texts of the other roles.
    std::map<int, std::function<String(const T&)>> textFunctions;
    // Data of any role; an Empty answer falls through to `dataFunctions`.
    std::function<Variant(const T&, const ModelIndex&, int role)> dataFunction;
    // A setter of any role, answering whether the record changed; when it
    // answers false the setter of `setFunctions` for the role is tried.
    std::function<bool(T&, const ModelIndex&, const Variant&, int role)> setFunction;
    // The header's data of a role (Empty: none).
    std::function<Variant(int role)> headerDataFunction;
    std::map<int, std::function<Variant(const T&)>> dataFunctions;
    std::map<int, std::function<bool(T&, const Variant&)>> setFunctions;
    // TextColourRole and BackgroundColourRole: fill the colour and answer
    // whether they did.
    std::map<int, std::function<bool(const T&, RgbaColour&)>> colourFunctions;
    // Handed to the grid and the editors instead of the traits-wide default
    // when not -1.
    int columnStyle = -1;
    // The renderer draws the record's image (ImageRole, SelectedImageRole).
    bool showsIcon = false;
    // The in-place editor of the field.
    std::function<wxWindow*(const T&, const FieldTraitsEditorParams&)> editorFunction;
    // Draws the cell itself; answers false to leave it to the default drawing.
    std::function<bool(const T&, FieldTraitsDrawParams&)> drawFunction;
};

// The fields of a record list and what they share.
template <class T>
struct ModelFieldList
{
    // Column c shows fields[c].
    std::vector<ModelField<T>> fields;
    // The column style of fields that have none.
    int columnStyle = -1;
    // The background of rows flagged Highlighted; none unless set.
    ThemedColour highlightColour;
};

// The base of a record list's traits: the field list and the readings of a
// record that the record-list models use.
template <class T>
class FieldTraits : public ModelFieldList<T>
{
public:
    using Record = T;
    using Field = ModelField<T>;

    // Appends a field and returns it for filling in.
    Field& addField(const String& title)
    {
        this->fields.emplace_back();
        this->fields.back().title = title;
        return this->fields.back();
    }

    int fieldCount() const { return static_cast<int>(this->fields.size()); }
    // The field of a column, or null.
    const Field* field(int column) const
    {
        if (column < 0 || column >= fieldCount())
            return nullptr;
        return &this->fields[static_cast<std::size_t>(column)];
    }

    String columnTitle(int column) const
    {
        const Field* f = field(column);
        if (!f)
            return String();
        return f->titleFunction ? f->titleFunction() : f->title;
    }

    String fieldText(const T& record, const ModelIndex& index, int role) const
    {
        const Field* f = field(index.column());
        if (!f)
            return String();
        if (role == DisplayRole) {
            if (f->displayTextFunction)
                return f->displayTextFunction(record);
            bool ok = false;
            String text = fieldData(record, index, ValueRole).toString(&ok);
            return ok ? text : String();
        }
        if (role == SecondTextRole) {
            if (f->secondTextFunction)
                return f->secondTextFunction(record);
            return fieldText(record, index, DisplayRole);
        }
        auto it = f->textFunctions.find(role);
        if (it != f->textFunctions.end() && it->second)
            return it->second(record);
        return String();
    }

    Variant fieldData(const T& record, const ModelIndex& index, int role) const
    {
        const Field* f = field(index.column());
        if (f) {
            if (f->dataFunction) {
                Variant value = f->dataFunction(record, index, role);
                if (!value.isEmpty())
                    return value;
            }
            auto it = f->dataFunctions.find(role);
            if (it != f->dataFunctions.end() && it->second)
                return it->second(record);
        }
        if (role == ColumnIdRole)
            return Variant(f ? f->id : -1);
        return Variant();
    }

    Variant fieldHeaderData(int column, int role) const
    {
        const Field* f = field(column);
        if (f && f->headerDataFunction) {
            Variant value = f->headerDataFunction(role);
            if (!value.isEmpty())
                return value;
        }
        if (role == ColumnIdRole)
            return Variant(f ? f->id : -1);
        return Variant();
    }

    ModelFlags fieldFlags(const T& record, int column) const
    {
        const Field* f = field(column);
        if (!f)
            return kDefaultModelFlags;
        if (f->flagsFunction)
            return f->flagsFunction(record);
        return ModelFlags::fromBits(f->flags) | kDefaultModelFlags;
    }

    // The colour query.
    bool fieldAttribute(const T& record, const ModelIndex& index, int role,
                        RgbaColour& colour) const
    {
        const Field* f = field(index.column());
        if (f) {
            auto it = f->colourFunctions.find(role);
            if (it != f->colourFunctions.end() && it->second)
                return it->second(record, colour);
        }
        if (role == BackgroundColourRole && !this->highlightColour.isEmpty() &&
            fieldFlags(record, index.column()).test(ModelFlag::Highlighted)) {
            colour = this->highlightColour.value();
            return true;
        }
        return false;
    }

    // The field's setter, then the setter of the role. Whether the record changed.
    bool setFieldData(T& record, const ModelIndex& index, const Variant& value, int role) const
    {
        const Field* f = field(index.column());
        if (!f)
            return false;
        if (f->setFunction && f->setFunction(record, index, value, role))
            return true;
        auto it = f->setFunctions.find(role);
        return it != f->setFunctions.end() && it->second && it->second(record, value);
    }

    // The image of a cell: SelectedImageRole while drawn selected, when the
    // record has one, else ImageRole.
    Variant fieldIcon(const T& record, const ModelIndex& index, bool selected) const
    {
        if (selected) {
            Variant image = fieldData(record, index, SelectedImageRole);
            if (!image.isEmpty())
                return image;
        }
        return fieldData(record, index, ImageRole);
    }

    // The column style handed to the grid and the editors.
    int columnStyleOf(int column) const
    {
        const Field* f = field(column);
        return f && f->columnStyle != -1 ? f->columnStyle : this->columnStyle;
    }

    wxWindow* createEditor(const T& record, const FieldTraitsEditorParams& params) const
    {
        const Field* f = field(params.index.column());
        if (!f || !f->editorFunction)
            return nullptr;
        return f->editorFunction(record, params);
    }

    // Receives an editor of a record row once the grid closed it.
    void releaseEditor(wxWindow* editor) const { ui::destroyLater(editor); }

    // Orders two records for a column: their display texts, ignoring case.
    int compare(const T& a, const T& b, int column) const
    {
        const ModelIndex index(0, column);
        return fieldText(a, index, DisplayRole).CmpNoCase(fieldText(b, index, DisplayRole));
    }
};

} // namespace korr
