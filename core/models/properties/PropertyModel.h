#pragma once
// A tree of properties as an item model with two columns, the property's
// name and its value, for the property grid and property forms.
//
// Views fill the model with their properties grouped under categories. The
// model listens to every property it holds: a change re-runs the
// availability tests of the whole tree, emits propertyChanged and resets the
// views. The tree archives itself (only the properties that are not at their
// default, as elements named by the property id with a "value" attribute)
// and turns into a Variant tree for scripts.
//
// The model keeps its properties alive (counted and guarded references), so
// a view that dies leaves its properties expired rather than dangling. An
// index carries its row, its column and, as payload, the node of the row's
// parent (none for top-level rows).
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/BasicGridCellRenderer.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/models/properties/Property.h"

#include <vector>

namespace korr {

class Archive;

// One row of the tree.
class PropertyNode : public ModelPrivate
{
public:
    PropertyNode(Property* property, PropertyNode* parent) : property(property), parent(parent) {}

    // Null only for the root.
    RefCountedGuardedPtr<Property> property;
    PropertyNode* parent;
    std::vector<RCPtr<PropertyNode>> children;
};

class PropertyModel : public Model, public ui::ModelEditorFactory, public PropertyListener
{
public:
    // Emitted when a property in the tree changed, before the views reset.
    Signal<Property*> propertyChangedSignal;

    PropertyModel();
    ~PropertyModel() override;
    PropertyModel(const PropertyModel&) = delete;
    PropertyModel& operator=(const PropertyModel&) = delete;

    // Appends a row for `property` under the row whose property is `parent`
    // (the top level when null) and listens to the property. The parent is
    // searched level by level: all children of a row before their children.
    // Returns `property`.
    Property* addProperty(Property* property, Property* parent = nullptr);
    Property* add(Property* property) { return addProperty(property); }
    // The first top-level category with this id, or a new one at the end of
    // the top level.
    PropertyCategory* findOrAddCategory(const String& id, const String& name);
    // Stops listening, drops every row, then rowsRemoved and a reset.
    void clear();

    // The property of a row, or null when the index names no row.
    Property* propertyAt(const ModelIndex& index) const;
    // The first row whose property's name is `name`, searched depth first
    // (a row, then the rows under it, in order); null when there is none.
    PropertyNode* findNode(const String& name) const;
    const PropertyNode* root() const { return root_.get(); }

    // --- Model ----------------------------------------------------------

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& index) const override;
    bool canExpand(const ModelIndex& index) const override;
    bool expandedState(const ModelIndex& index) const override;
    bool setExpandedState(const ModelIndex& index, bool expanded) override;
    // Display: the name (column 0) or the value text (column 1, none for a
    // value shown as a check box); HintRole the hint; IdentifierTextRole the
    // id.
    String text(const ModelIndex& index, int role) const override;
    // A value shown as a check box (Property::checkBoxState) is Checkable in
    // column 1, CheckReadOnly while it is read-only, locked or disabled.
    ModelFlags flags(const ModelIndex& index) const override;
    // CheckStateRole of a check-box value: its state (2 while the edited
    // objects differ); setting it writes the value.
    Variant data(const ModelIndex& index, int role) const override;
    bool setData(const ModelIndex& index, const Variant& value, int role) override;
    // Category rows have the button-face background; names of unavailable
    // properties and values that are unset or greyed are drawn grey.
    bool colour(const ModelIndex& index, int role, RgbaColour& colour) const override;
    // A category's heading spans the row.
    int columnSpan(const ModelIndex& index) const override;

    // --- Editors ----------------------------------------------------------

    wxWindow* createEditor(wxWindow* parent, Model& requester, const ModelIndex& index,
                           const ui::ModelEditorStyle& style, ModelEditorHost* host) override;
    void destroyEditor(wxWindow* editor, Model& requester, const ModelIndex& index,
                       const ui::ModelEditorStyle& style, ModelEditorHost* host) override;

    // --- Persistence ------------------------------------------------------

    void serialize(Archive& archive);
    // The children of `node`: one element per saved property, named by its
    // id, holding its "value" attribute and its own children. Loading leaves
    // properties without an element as they are. korr::Exception for a row
    // without a property.
    void serializeNode(Archive& archive, PropertyNode& node);
    // An array with a map per row: "id", "name", "value", "hint" and, for
    // rows with children, "properties".
    Variant toVariant() const;

    // --- PropertyListener -------------------------------------------------

    void propertyChanged(Property* property) override;

private:
    // The node of the row an index names, or null.
    PropertyNode* nodeAt(const ModelIndex& index) const;
    // The node under which `parent` lists its rows: the root for the root
    // index and for indexes that name no row.
    PropertyNode* childrenOf(const ModelIndex& parent) const;
    PropertyNode* find(PropertyNode& from, const Property* property) const;
    static PropertyNode* findNamed(PropertyNode& from, const String& name);
    ModelIndex fromRequester(const Model* requester, const ModelIndex& index) const;
    void stopListening(PropertyNode& node);

    RCPtr<PropertyNode> root_;
};

// Draws the value column of the property grid: a property's own drawing, in
// bold when the value is not the default. Every other cell is drawn by the
// basic renderer.
class PropertyGridCellRenderer : public BasicGridCellRenderer
{
public:
    explicit PropertyGridCellRenderer(PropertyModel* model) : model_(model) {}

    void draw(ui::GridCellRenderInfo& info) override;

private:
    GuardedPtr<PropertyModel> model_;
};

} // namespace korr
