/*
 * Keeps properties in a tree of nodes below a root that has no property, and shows that tree as a
 * two-column model: names in column 0, values in column 1. An index holds a row plus the node of
 * its parent, so most calls first resolve it through nodeAt and then ask the property found there.
 * The model listens to the properties it adds; a change re-tests availability, then emits the
 * change signal, then resets the views. The cell renderer at the end lets properties draw their
 * own value cells.
 */
#include "core/models/properties/PropertyModel.h"

#include "core/foundation/archive/Archive.h"
#include "core/foundation/ui/DestroyLater.h"
#include "core/foundation/ui/SystemColour.h"

namespace korr {

namespace {

// System colour entries of the GUI library.
constexpr int kButtonFaceColour = 15;
constexpr int kGreyTextColour = 17;

// Re-tests everything below `node`, a parent before its children; the property of `node` itself is
// left alone.
void updateAvailability(const PropertyNode& node)
{
    // Copies: a test may change the tree.
    const std::vector<RCPtr<PropertyNode>> children = node.children;
    for (const RCPtr<PropertyNode>& child : children) {
        if (Property* p = child->property.get())
            p->updateAvailability();
        updateAvailability(*child);
    }
}

// Gives a list with one map per child. A category holding two fields becomes one map whose
// "properties" entry is a list of two maps; a leaf has no "properties" key at all.
Variant nodeToVariant(const PropertyNode& node)
{
    Variant::List rows;
    rows.reserve(node.children.size());
    for (const RCPtr<PropertyNode>& child : node.children) {
        Variant::Map row;
        if (Property* p = child->property.get()) {
            row["id"] = Variant(p->id());
            row["name"] = Variant(p->name());
            row["value"] = p->value();
            row["hint"] = Variant(p->hint());
        }
        if (!child->children.empty())
            row["properties"] = nodeToVariant(*child);
        rows.emplace_back(std::move(row));
    }
    return Variant(std::move(rows));
}

} // namespace

PropertyModel::PropertyModel() : root_(new PropertyNode(nullptr, nullptr)) {}

// A property still held elsewhere would otherwise go on notifying a destroyed model.
PropertyModel::~PropertyModel()
{
    stopListening(*root_);
}

// Undoes the addListener of addProperty for the whole subtree, so it has to run while the nodes
// still exist.
void PropertyModel::stopListening(PropertyNode& node)
{
    for (const RCPtr<PropertyNode>& child : node.children) {
        if (Property* p = child->property.get())
            p->removeListener(this);
        stopListening(*child);
    }
}

// Matches by pointer, checking the direct children before descending into them. Null if the
// property isn't in the subtree.
PropertyNode* PropertyModel::find(PropertyNode& from, const Property* property) const
{
    for (const RCPtr<PropertyNode>& child : from.children)
        if (child->property.get() == property)
            return child.get();
    for (const RCPtr<PropertyNode>& child : from.children)
        if (PropertyNode* found = find(*child, property))
            return found;
    return nullptr;
}

// Goes depth first, unlike find: with equal names, a field inside the first category wins over a
// later top-level property. Names needn't be unique, so only the first match is reachable.
PropertyNode* PropertyModel::findNamed(PropertyNode& from, const String& name)
{
    for (const RCPtr<PropertyNode>& child : from.children) {
        if (Property* property = child->property.get(); property && property->name() == name)
            return child.get();
        if (PropertyNode* found = findNamed(*child, name))
            return found;
    }
    return nullptr;
}

PropertyNode* PropertyModel::findNode(const String& name) const
{
    return findNamed(*root_, name);
}

// A null property is refused with null; a parent that isn't in the tree puts the property at the
// top level instead of failing. No model signal is emitted here.
Property* PropertyModel::addProperty(Property* property, Property* parent)
{
    if (!property)
        return nullptr;
    PropertyNode* under = root_.get();
    if (parent) {
        if (PropertyNode* found = find(*root_, parent))
            under = found;
    }
    under->children.emplace_back(new PropertyNode(property, under));
    // This is what routes the property's changes to propertyChanged.
    property->addListener(this);
    return property;
}

// Looks at the top level only and matches by id, so an existing category keeps its old name even
// if `name` differs. A plain property with the same id is passed over, and a new category is added
// beside it.
PropertyCategory* PropertyModel::findOrAddCategory(const String& id, const String& name)
{
    for (const RCPtr<PropertyNode>& child : root_->children) {
        Property* p = child->property.get();
        if (p && p->id() == id)
            if (auto* category = dynamic_cast<PropertyCategory*>(p))
                return category;
    }
    auto* category = new PropertyCategory(id, name, String());
    addProperty(category);
    return category;
}

void PropertyModel::clear()
{
    stopListening(*root_);
    // Taken before the nodes go, because the removal signal needs the old range: five top-level
    // rows are reported as 0 to 4. An empty model skips that signal but still resets.
    const int count = static_cast<int>(root_->children.size());
    root_->children.clear();
    // A handler of the first signal may destroy the model, so the second is sent only if it still
    // exists.
    GuardedPtr<Model> self(this);
    if (count > 0)
        emitRowsRemoved(ModelIndex::root(), 0, count - 1);
    if (self)
        emitReset();
}

// An index that resolves to no node, such as one with a negative row, stands for the root. Row
// counts and child tests for it therefore describe the top level.
PropertyNode* PropertyModel::childrenOf(const ModelIndex& parent) const
{
    PropertyNode* node = nodeAt(parent);
    return node ? node : root_.get();
}

// The private data is the parent's node, not the node looked for. The third field of a category
// has row 2 and the category's node, giving children[2] of that node; no private data means the
// root is the parent.
PropertyNode* PropertyModel::nodeAt(const ModelIndex& index) const
{
    if (index.row() < 0)
        return nullptr;
    PropertyNode* parent = root_.get();
    if (ModelPrivate* data = index.privateData()) {
        // Private data of another type yields no node rather than a wrong one.
        parent = dynamic_cast<PropertyNode*>(data);
        if (!parent)
            return nullptr;
    }
    if (static_cast<std::size_t>(index.row()) >= parent->children.size())
        return nullptr;
    return parent->children[static_cast<std::size_t>(index.row())].get();
}

Property* PropertyModel::propertyAt(const ModelIndex& index) const
{
    PropertyNode* node = nodeAt(index);
    return node ? node->property.get() : nullptr;
}

int PropertyModel::rowCount(const ModelIndex& parent) const
{
    return static_cast<int>(childrenOf(parent)->children.size());
}

int PropertyModel::columnCount(const ModelIndex&) const
{
    return 2;
}

// The row isn't checked here; nodeAt rejects one past the end when the index is used.
ModelIndex PropertyModel::index(int row, int column, const ModelIndex& parent) const
{
    PropertyNode* node = childrenOf(parent);
    // Top-level rows carry null instead of the root node; nodeAt and parent rely on the same
    // convention.
    return ModelIndex(row, column, node == root_.get() ? nullptr : node);
}

// The index already carries its parent's node, so what remains is to find that node's row among
// its siblings. For a field in the second top-level category, the result is row 1 with null
// private data. Top-level rows have an invalid parent.
ModelIndex PropertyModel::parent(const ModelIndex& index) const
{
    auto* node = dynamic_cast<PropertyNode*>(index.privateData());
    if (!node || node == root_.get() || !node->parent)
        return ModelIndex::invalid();
    PropertyNode* grand = node->parent;
    // Stays -1 if the node is no longer among its siblings, which nodeAt treats as no node.
    int row = -1;
    for (std::size_t i = 0; i < grand->children.size(); ++i) {
        if (grand->children[i].get() == node) {
            row = static_cast<int>(i);
            break;
        }
    }
    return ModelIndex(row, index.column(), grand == root_.get() ? nullptr : grand);
}

bool PropertyModel::hasChildren(const ModelIndex& index) const
{
    return !childrenOf(index)->children.empty();
}

bool PropertyModel::canExpand(const ModelIndex&) const
{
    return true;
}

bool PropertyModel::expandedState(const ModelIndex& index) const
{
    Property* p = propertyAt(index);
    return p ? p->isExpanded() : true;
}

bool PropertyModel::setExpandedState(const ModelIndex& index, bool expanded)
{
    Property* p = propertyAt(index);
    if (!p)
        return false;
    p->setExpanded(expanded);
    return true;
}

String PropertyModel::text(const ModelIndex& index, int role) const
{
    Property* p = propertyAt(index);
    if (!p)
        return String();
    switch (role) {
    case DisplayRole:
        if (index.column() == 0)
            return p->name();
        // A property with a check box shows no text, since data() supplies its state instead. A
        // negative state means it has no box.
        return index.column() == 1 && p->checkBoxState() < 0 ? p->valueText() : String();
    case HintRole:
        return p->hint();
    case IdentifierTextRole:
        return p->id();
    default:
        return String();
    }
}

ModelFlags PropertyModel::flags(const ModelIndex& index) const
{
    Property* p = propertyAt(index);
    if (!p)
        return ModelFlags();
    ModelFlags f = ModelFlags(ModelFlag::Enabled) | ModelFlag::Bit2;
    // Follows hasValue alone; being read-only affects just the check box flag below.
    f.set(ModelFlag::Editable, p->hasValue());
    f.set(ModelFlag::ShowsDefault, p->isDefault());
    f.set(ModelFlag::Group, p->isCategory());
    if (index.column() == 1 && p->checkBoxState() >= 0) {
        f.set(ModelFlag::Checkable);
        // The same three conditions make setData refuse a change, so keep the two in step.
        f.set(ModelFlag::CheckReadOnly, p->isReadOnly() || p->isLocked() || !p->isEnabled());
    }
    return f;
}

Variant PropertyModel::data(const ModelIndex& index, int role) const
{
    if (role == CheckStateRole && index.column() == 1) {
        if (Property* p = propertyAt(index)) {
            const int state = p->checkBoxState();
            // The third state travels as the number 2, while 0 and 1 travel as false and true. A
            // negative state falls through to the base model.
            if (state == 2)
                return Variant(2);
            if (state >= 0)
                return Variant(state == 1);
        }
    }
    return Model::data(index, role);
}

bool PropertyModel::setData(const ModelIndex& index, const Variant& value, int role)
{
    if (role != CheckStateRole || index.column() != 1)
        return Model::setData(index, value, role);
    // Held while its setter runs.
    RefCountedGuardedPtr<Property> property(propertyAt(index));
    Property* p = property.get();
    if (!p || p->checkBoxState() < 0 || p->isReadOnly() || p->isLocked() || !p->isEnabled())
        return false;
    p->setValue(Variant(value.toBool()));
    return true;
}

// `colour` is written only when the result is true.
bool PropertyModel::colour(const ModelIndex& index, int role, RgbaColour& colour) const
{
    Property* p = propertyAt(index);
    if (!p)
        return false;
    if (role == BackgroundColourRole && p->isCategory()) {
        colour = ui::systemColour(kButtonFaceColour);
        return true;
    }
    if (role != TextColourRole)
        return false;
    // The name is grey while the property is unavailable; the value is grey while it is unset or
    // greyed by the property itself.
    const bool grey = index.column() == 0   ? !p->isAvailable()
                      : index.column() == 1 ? p->isUnset() || p->isValueGreyed()
                                            : false;
    if (grey)
        colour = ui::systemColour(kGreyTextColour);
    return grey;
}

int PropertyModel::columnSpan(const ModelIndex& index) const
{
    Property* p = propertyAt(index);
    if (!p || !p->isCategory())
        return 1;
    // A category's name cell covers both columns (span 2), and its value cell gets span 0.
    return index.column() == 0 ? columnCount(parent(index)) : 0;
}

// Views may sit on another model layered over this one, so their index is mapped before it is
// resolved. Without a requester the index is taken as this model's own.
ModelIndex PropertyModel::fromRequester(const Model* requester, const ModelIndex& index) const
{
    return requester ? requester->mapIndexTo(index, this) : index;
}

wxWindow* PropertyModel::createEditor(wxWindow* parent, Model& requester, const ModelIndex& index,
                                      const ui::ModelEditorStyle&, ModelEditorHost*)
{
    Property* p = propertyAt(fromRequester(&requester, index));
    return p ? p->createEditor(this, parent) : nullptr;
}

void PropertyModel::destroyEditor(wxWindow* editor, Model& requester, const ModelIndex& index,
                                  const ui::ModelEditorStyle&, ModelEditorHost*)
{
    // The property may have left the tree while its editor was open; the window must still be
    // destroyed then.
    if (Property* p = propertyAt(fromRequester(&requester, index)))
        p->destroyEditor(this, editor);
    else
        ui::destroyLater(editor);
}

void PropertyModel::serialize(Archive& archive)
{
    serializeNode(archive, *root_);
}

// Elements are named by property id and nested like the tree. A property that is not to be saved,
// or whose element is missing, is skipped together with everything below it.
void PropertyModel::serializeNode(Archive& archive, PropertyNode& node)
{
    // Copied because loading a value can run setters that change the tree during the loop.
    const std::vector<RCPtr<PropertyNode>> children = node.children;
    for (const RCPtr<PropertyNode>& child : children) {
        Property* p = child->property.get();
        if (!p)
            throw Exception("PropertyModel::serializeNode: null property");
        if (!archive.loading() && !p->shouldSave())
            continue;
        // Kept in a variable declared before the element, so the name's buffer outlives the
        // element that was given a pointer to it.
        const String id = p->id();
        ArchiveElement element(id.data(), archive);
        if (!element)
            continue;
        p->serialize(archive);
        // `element` is still open here, which places the children inside their parent's element.
        serializeNode(archive, *child);
    }
}

Variant PropertyModel::toVariant() const
{
    return nodeToVariant(*root_);
}

void PropertyModel::propertyChanged(Property* property)
{
    GuardedPtr<PropertyModel> self(this);
    // Availability tests may read the value that just changed.
    updateAvailability(*root_);
    // Both the availability tests and the signal's handlers run outside code that may destroy the
    // model, hence a check after each.
    if (!self)
        return;
    propertyChangedSignal.emit(property);
    if (self)
        emitReset();
}

void PropertyGridCellRenderer::draw(ui::GridCellRenderInfo& info)
{
    if (PropertyModel* model = model_.get()) {
        // The renderer's cell belongs to the grid's model, which may differ from the property
        // model, so the index is mapped before its column is compared.
        ModelIndex index = cellIndex(info);
        if (const Model* grid = gridModel(info))
            index = grid->mapIndexTo(index, model);
        if (index.column() == 1) {
            // Held while it draws itself.
            RefCountedGuardedPtr<Property> property(model->propertyAt(index));
            if (Property* p = property.get()) {
                if (p->checkBoxState() >= 0) {
                    // The box alone, in the bitmap look, which draws it.
                    prepare(info);
                    setBitmap(info, Variant());
                    return;
                }
                if (p->isDefault()) {
                    p->drawValue(*this, info);
                } else {
                    // Values that differ from their default are drawn bold. The old weight is put
                    // back so that it doesn't carry over to later drawing with the same `info`.
                    const int weight = fontWeight(info);
                    setFontWeight(info, ui::kFontWeightBold);
                    p->drawValue(*this, info);
                    setFontWeight(info, weight);
                }
                return;
            }
        }
    }
    // Reached for the name column, for rows without a property and when the model is gone.
    drawDefault(info);
}

} // namespace korr
