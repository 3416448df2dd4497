#pragma once
// Tree models over nodes that hold a value each.
//
//   TTreeModelValueNode<T>   a node: its value, its children (counted) and its
//                            parent (observed), its expanded state
//   TTreeModel<Node, Traits> the model: an invisible top node whose children
//                            are the top-level rows, one column per field of
//                            the traits (FieldTraits.h, applied to the nodes'
//                            values), the depth-first walk, and operations that
//                            insert and remove nodes with their signals
//
// An index names row r under a parent node and carries that parent node as
// its payload, so an index keeps the node it was made for alive; a row that
// has been removed since answers empty. Models belong to the main thread.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/GridCellRenderer.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelIndex.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korr {

template <class T>
class TTreeModelValueNode : public ModelPrivate
{
public:
    using Value = T;
    using Ptr = RCPtr<TTreeModelValueNode>;

    T value;

    TTreeModelValueNode() = default;
    explicit TTreeModelValueNode(T v) : value(std::move(v)) {}
    TTreeModelValueNode(const TTreeModelValueNode&) = delete;
    TTreeModelValueNode& operator=(const TTreeModelValueNode&) = delete;

    // Null for the top node and for a node that is not in a tree.
    TTreeModelValueNode* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    bool hasChildren() const { return !children_.empty(); }
    // The child of a row, or null.
    TTreeModelValueNode* child(int row) const
    {
        return row >= 0 && row < childCount() ? children_[static_cast<std::size_t>(row)].get()
                                              : nullptr;
    }
    const std::vector<Ptr>& children() const { return children_; }
    // The node's row under its parent; -1 without a parent.
    int row() const
    {
        if (!parent_)
            return -1;
        const auto& siblings = parent_->children_;
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == this)
                return static_cast<int>(i);
        return -1;
    }
    // Whether `ancestor` is this node or lies above it.
    bool isWithin(const TTreeModelValueNode* ancestor) const
    {
        for (const TTreeModelValueNode* n = this; n; n = n->parent_)
            if (n == ancestor)
                return true;
        return false;
    }

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded) { expanded_ = expanded; }

    // The next node in depth-first order (children before siblings) that lies
    // within `top`; null after the last one.
    TTreeModelValueNode* next(const TTreeModelValueNode* top) const
    {
        if (hasChildren())
            return children_.front().get();
        for (const TTreeModelValueNode* n = this; n && n != top; n = n->parent_) {
            const TTreeModelValueNode* p = n->parent_;
            if (!p)
                break;
            const int r = n->row();
            if (r + 1 < p->childCount())
                return p->child(r + 1);
        }
        return nullptr;
    }

    // Structure changes without signals; the model's operations emit them.
    void insertChild(int row, Ptr node)
    {
        if (!node || node.get() == this)
            return;
        if (node->parent_)
            node->parent_->takeChild(node->row());
        if (row < 0 || row > childCount())
            row = childCount();
        node->parent_ = this;
        children_.insert(children_.begin() + row, std::move(node));
    }
    Ptr takeChild(int row)
    {
        if (row < 0 || row >= childCount())
            return {};
        Ptr node = std::move(children_[static_cast<std::size_t>(row)]);
        children_.erase(children_.begin() + row);
        node->parent_ = nullptr;
        return node;
    }
    void clearChildren()
    {
        for (Ptr& node : children_)
            node->parent_ = nullptr;
        children_.clear();
    }

protected:
    // Children kept alive elsewhere (by indexes) lose their parent.
    ~TTreeModelValueNode() override
    {
        for (Ptr& node : children_)
            node->parent_ = nullptr;
    }

private:
    TTreeModelValueNode* parent_ = nullptr;
    std::vector<Ptr> children_;
    bool expanded_ = false;
};

template <class M>
class TreeTraitsRenderer;

// A tree model over nodes of type Node (a TTreeModelValueNode) with the fields
// of Traits (a FieldTraits of the node's value type).
template <class Node, class Traits>
class TTreeModel : public Model
{
public:
    using NodeType = Node;
    using NodePtr = RCPtr<Node>;
    using Value = typename Node::Value;

    TTreeModel() : top_(new Node) {}

    Traits& traits() { return traits_; }
    const Traits& traits() const { return traits_; }

    // The invisible node above the top-level rows.
    Node* topNode() const { return top_.get(); }

    // The node of an index; the top node for the root; null for an index that
    // names no row of this model.
    Node* node(const ModelIndex& index) const
    {
        if (index.isRoot())
            return top_.get();
        auto* parent = dynamic_cast<Node*>(index.privateData());
        return parent ? static_cast<Node*>(parent->child(index.row())) : nullptr;
    }
    // The index of a node in a column; the root for the top node and for a
    // node outside the tree.
    ModelIndex indexOf(const Node* n, int column = 0) const
    {
        if (!n || n == top_.get() || !n->parent() || !n->isWithin(top_.get()))
            return ModelIndex();
        return ModelIndex(n->row(), column, n->parent());
    }

    // Inserts a node under a parent node of this tree before row `row` (-1:
    // appends) and emits rowsInserted.
    void insertNode(Node* parent, int row, NodePtr n)
    {
        if (!parent || !n)
            return;
        parent->insertChild(row, n);
        const int at = n->row();
        emitRowsInserted(indexOf(parent), at, at);
    }
    void appendNode(Node* parent, NodePtr n) { insertNode(parent, -1, std::move(n)); }
    // Removes every row: rowsRemoved for the top-level rows, then a reset
    // (emitReset).
    void clear()
    {
        const int n = top_->childCount();
        top_->clearChildren();
        GuardedPtr<Model> self(this);
        if (n > 0)
            emitRowsRemoved(ModelIndex::root(), 0, n - 1);
        if (self)
            emitReset();
    }
    // Removes a row of a parent node and emits rowsRemoved.
    NodePtr removeNode(Node* parent, int row)
    {
        if (!parent)
            return {};
        const ModelIndex parentIndex = indexOf(parent);
        NodePtr n = parent->takeChild(row);
        if (n)
            emitRowsRemoved(parentIndex, row, row);
        return n;
    }

    // --- Model ----------------------------------------------------------

    String text(const ModelIndex& index, int role) const override
    {
        const Node* n = rowNode(index);
        return n ? traits_.fieldText(n->value, index, role) : String();
    }
    // Row -1: the header data of the column.
    Variant data(const ModelIndex& index, int role) const override
    {
        if (index.row() < 0)
            return traits_.fieldHeaderData(index.column(), role);
        const Node* n = rowNode(index);
        return n ? traits_.fieldData(n->value, index, role) : Variant();
    }
    bool setData(const ModelIndex& index, const Variant& value, int role) override
    {
        Node* n = rowNode(index);
        if (!n || !traits_.setFieldData(n->value, index, value, role))
            return false;
        emitChanged(ModelSelection(index));
        return true;
    }
    Variant columnHeaderData(const ModelIndex& index, int role) const override
    {
        if (role == DisplayRole)
            return Variant(traits_.columnTitle(index.column()));
        return traits_.fieldHeaderData(index.column(), role);
    }
    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override
    {
        const Node* n = node(parent);
        return n ? n->childCount() : 0;
    }
    int columnCount(const ModelIndex& = ModelIndex::root()) const override
    {
        return traits_.fieldCount();
    }
    String columnTitle(int column, const ModelIndex& = ModelIndex::root()) const override
    {
        return traits_.columnTitle(column);
    }
    ModelFlags flags(const ModelIndex& index) const override
    {
        const Node* n = rowNode(index);
        return n ? traits_.fieldFlags(n->value, index.column()) : ModelFlags();
    }
    Variant cellData(const ModelIndex& index, int role) const override
    {
        const Node* n = rowNode(index);
        return n ? traits_.fieldData(n->value, index, role) : Variant();
    }
    bool colour(const ModelIndex& index, int role, RgbaColour& colour) const override
    {
        const Node* n = rowNode(index);
        return n && traits_.fieldAttribute(n->value, index, role, colour);
    }
    bool hasChildren(const ModelIndex& index) const override
    {
        const Node* n = node(index);
        return n && n->hasChildren();
    }
    bool canExpand(const ModelIndex& index) const override { return hasChildren(index); }
    int columnSpan(const ModelIndex&) const override { return 1; }
    int rowSpan(const ModelIndex&) const override { return 1; }
    ModelIndex index(int row, int column,
                     const ModelIndex& parent = ModelIndex::root()) const override
    {
        Node* p = node(parent);
        if (!p || !p->child(row) || column < 0 || column >= columnCount())
            return ModelIndex();
        return ModelIndex(row, column, p);
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        if (index.isRoot())
            return ModelIndex();
        auto* p = dynamic_cast<Node*>(index.privateData());
        return indexOf(p);
    }
    bool isValidIndex(const ModelIndex& index) const override
    {
        return rowNode(index) && index.column() >= 0 && index.column() < columnCount();
    }
    bool expandedState(const ModelIndex& index) const override
    {
        const Node* n = node(index);
        return index.isRoot() || (n && n->isExpanded());
    }
    bool setExpandedState(const ModelIndex& index, bool expanded) override
    {
        Node* n = rowNode(index);
        if (!n)
            return false;
        n->setExpanded(expanded);
        return true;
    }
    bool isExpanded(const ModelIndex& index) const override { return expandedState(index); }

    // The grid's renderer of the tree's cells.
    virtual RCPtr<ui::IGridCellRenderer> createRenderer()
    {
        return RCPtr<ui::IGridCellRenderer>(new TreeTraitsRenderer<TTreeModel>(this));
    }

protected:
    // The node of an index that names a row (not the root).
    Node* rowNode(const ModelIndex& index) const { return index.isRoot() ? nullptr : node(index); }

    NodePtr top_;
    Traits traits_;
};

// Draws the cells of a tree model: a field's draw function when it has one,
// else the background and then the node's image (fields that show icons) or
// the default content.
template <class M>
class TreeTraitsRenderer : public AbstractBitmapGridCellRenderer
{
public:
    explicit TreeTraitsRenderer(M* model) : model_(model) {}

    void draw(ui::GridCellRenderInfo& info) override
    {
        M* model = model_.get();
        if (!model) {
            AbstractBitmapGridCellRenderer::draw(info);
            return;
        }
        const ModelIndex index = cellInModel(info, *model);
        auto* n = index.isRoot() ? nullptr : model->node(index);
        const auto* field = model->traits().field(index.column());
        if (n && field && field->drawFunction) {
            typename M::NodePtr keep(n);
            FieldTraitsDrawParams params{model, index, &info, this};
            if (field->drawFunction(n->value, params))
                return;
            if (!model_.get()) {
                AbstractBitmapGridCellRenderer::draw(info);
                return;
            }
        }
        drawBackground(info);
        if (n && field && field->showsIcon)
            drawImage(info, model->traits().fieldIcon(n->value, index, isSelected(info)));
        else
            drawContent(info);
    }

    // The content's width plus the larger of the image's width and the margin.
    int bestWidth(ui::GridCellRenderInfo& info) override
    {
        int image = 0;
        if (M* model = model_.get()) {
            const ModelIndex index = cellInModel(info, *model);
            auto* n = index.isRoot() ? nullptr : model->node(index);
            const auto* field = model->traits().field(index.column());
            if (n && field && field->showsIcon)
                image = imageWidth(model->traits().fieldIcon(n->value, index, isSelected(info)));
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
