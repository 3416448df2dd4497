#include "core/models/proxies/ModelProxyTree.h"

#include <algorithm>

namespace korr {

// A row that was expanded at least once, or the root.
struct ModelProxyTree::Node
{
    ModelIndex sourceIndex;
    Node* parent = nullptr;
    // The source's row count under the node, as last counted.
    int rows = 0;
    // The sum of the children's visible counts.
    int childSum = 0;
    int depth = 0;
    // The root counts as expanded.
    bool expanded = false;
    // Collapsed while the tree was recounted: recount before expanding again.
    bool stale = false;
    // Ordered by row.
    std::vector<std::unique_ptr<Node>> children;
    // A prefix-sum (Fenwick) tree over the children's visible counts, 1-based;
    // rebuilt on demand after children were inserted or erased.
    mutable std::vector<int> fen;
    mutable bool fenValid = false;

    int row() const { return sourceIndex.row(); }
    int visible() const { return expanded ? rows + childSum : 0; }
    std::size_t count() const { return children.size(); }

    // The first child whose row is not below `row`.
    std::size_t lowerBound(int row) const
    {
        auto it =
            std::lower_bound(children.begin(), children.end(), row,
                             [](const std::unique_ptr<Node>& c, int r) { return c->row() < r; });
        return static_cast<std::size_t>(it - children.begin());
    }
    Node* child(int row) const
    {
        const std::size_t k = lowerBound(row);
        return k < count() && children[k]->row() == row ? children[k].get() : nullptr;
    }

    void buildFen() const
    {
        const std::size_t m = count();
        fen.assign(m + 1, 0);
        for (std::size_t i = 1; i <= m; ++i) {
            fen[i] += children[i - 1]->visible();
            const std::size_t j = i + (i & (~i + 1));
            if (j <= m)
                fen[j] += fen[i];
        }
        fenValid = true;
    }
    // The sum of the visible counts of children [0, k).
    int prefix(std::size_t k) const
    {
        if (!fenValid)
            buildFen();
        int sum = 0;
        for (std::size_t i = k; i > 0; i &= i - 1)
            sum += fen[i];
        return sum;
    }
    // Child k's visible count changed by delta.
    void add(std::size_t k, int delta)
    {
        if (!fenValid)
            return;
        for (std::size_t i = k + 1; i <= count(); i += i & (~i + 1))
            fen[i] += delta;
    }
    // A child was inserted at position k.
    void inserted(std::size_t k)
    {
        if (!fenValid)
            return;
        const std::size_t i = count();
        if (k + 1 != i) {
            fenValid = false;
            return;
        }
        // Appended: the new slot covers (i - lowbit(i), i].
        fen.push_back(0);
        fen[i] = children[k]->visible() + prefix(i - 1) - prefix(i - (i & (~i + 1)));
    }
};

ModelProxyTree::ModelProxyTree() : root_(std::make_unique<Node>())
{
    root_->expanded = true;
}

ModelProxyTree::~ModelProxyTree() = default;

void ModelProxyTree::clearCache() const
{
    cachedRow_ = -1;
    cached_ = Location{};
}

template <class F>
void ModelProxyTree::batch(F&& f)
{
    struct Scope
    {
        ModelProxyTree* self;
        explicit Scope(ModelProxyTree* s) : self(s) { ++self->batchDepth_; }
        ~Scope() { --self->batchDepth_; }
    };
    {
        Scope scope(this);
        f();
    }
    if (batchDepth_ == 0 && batchChanged_) {
        batchChanged_ = false;
        emitReset();
    }
}

void ModelProxyTree::refreshViews()
{
    if (batchDepth_ > 0)
        batchChanged_ = true;
    else
        emitReset();
}

// ---------------------------------------------------------------------------
// Counting
// ---------------------------------------------------------------------------

void ModelProxyTree::propagate(Node* node, int oldVisible)
{
    clearCache();
    int delta = node->visible() - oldVisible;
    while (delta != 0 && node->parent) {
        Node* p = node->parent;
        p->add(p->lowerBound(node->row()), delta);
        const int before = p->visible();
        p->childSum += delta;
        delta = p->visible() - before;
        node = p;
    }
}

void ModelProxyTree::recountNode(Node* node, Model& source)
{
    node->rows = source.rowCount(node->sourceIndex);
    node->childSum = 0;
    node->stale = false;
    for (auto& child : node->children) {
        if (child->expanded)
            recountNode(child.get(), source);
        else
            child->stale = true;
        node->childSum += child->visible();
    }
    node->fenValid = false;
}

void ModelProxyTree::recount()
{
    const bool previous = recounting_;
    recounting_ = true;
    clearCache();
    if (Model* source = sourceModel()) {
        recountNode(root_.get(), *source);
    } else {
        root_->children.clear();
        root_->rows = 0;
        root_->childSum = 0;
        root_->fenValid = false;
    }
    recounting_ = previous;
}

void ModelProxyTree::updateRows(Node* node)
{
    Model* source = sourceModel();
    const int old = node->visible();
    node->rows = source ? source->rowCount(node->sourceIndex) : 0;
    propagate(node, old);
}

void ModelProxyTree::setNodeExpanded(Node* node, bool expanded)
{
    const int old = node->visible();
    if (expanded) {
        if (Model* source = sourceModel()) {
            const bool previous = recounting_;
            recounting_ = true;
            if (node->stale)
                recountNode(node, *source);
            else
                node->rows = source->rowCount(node->sourceIndex);
            recounting_ = previous;
        }
    }
    node->expanded = expanded;
    propagate(node, old);
}

// ---------------------------------------------------------------------------
// Locating rows
// ---------------------------------------------------------------------------

ModelProxyTree::Location ModelProxyTree::locate(int r) const
{
    if (r < 0 || r >= root_->visible())
        return Location{};
    if (r == cachedRow_)
        return cached_;
    // Views read rows in order: the row after the cached one is found from it.
    if (r == cachedRow_ + 1 && cached_.node) {
        cached_ = nextRow(cached_);
        cachedRow_ = r;
        return cached_;
    }
    const int wanted = r;
    Node* node = root_.get();
    for (;;) {
        // The first child whose own row or visible descendants reach r.
        std::size_t lo = 0, hi = node->count();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (node->children[mid]->row() + node->prefix(mid + 1) >= r)
                hi = mid;
            else
                lo = mid + 1;
        }
        if (lo == node->count()) {
            cached_ = Location{node, r - node->childSum};
            break;
        }
        const int before = node->prefix(lo);
        const int b = node->children[lo]->row() + before;
        if (b < r) {
            r -= b + 1;
            node = node->children[lo].get();
            continue;
        }
        cached_ = Location{node, r - before};
        break;
    }
    cachedRow_ = wanted;
    return cached_;
}

ModelProxyTree::Location ModelProxyTree::nextRow(Location at) const
{
    // Into the row's own rows when it is expanded, else on to its next
    // sibling, or to the next sibling of the nearest ancestor that has one.
    const Node* child = at.node->child(at.offset);
    if (child && child->expanded && child->rows > 0)
        return Location{const_cast<Node*>(child), 0};
    Node* node = at.node;
    int next = at.offset + 1;
    while (next >= node->rows && node->parent) {
        next = node->row() + 1;
        node = node->parent;
    }
    return Location{node, next};
}

int ModelProxyTree::visiblePosition(const ModelIndex& parent, int row, Node** rowNode) const
{
    if (rowNode)
        *rowNode = nullptr;
    Model* source = sourceModel();
    if (!source)
        return -1;
    std::vector<int> chain;
    for (ModelIndex p = parent; p.isValid(); p = source->parent(p))
        chain.push_back(p.row());
    int acc = 0;
    const Node* node = root_.get();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int ancestorRow = *it;
        const std::size_t k = node->lowerBound(ancestorRow);
        acc += ancestorRow + node->prefix(k);
        if (k >= node->count() || node->children[k]->row() != ancestorRow ||
            !node->children[k]->expanded)
            return -1;
        node = node->children[k].get();
        acc += 1;
    }
    const std::size_t k = node->lowerBound(row);
    acc += row + node->prefix(k);
    if (rowNode && k < node->count() && node->children[k]->row() == row)
        *rowNode = node->children[k].get();
    return acc;
}

ModelProxyTree::Node* ModelProxyTree::nodeFor(const ModelIndex& sourceIndex) const
{
    Model* source = sourceModel();
    if (!source)
        return nullptr;
    std::vector<int> chain;
    for (ModelIndex p = sourceIndex; p.isValid(); p = source->parent(p))
        chain.push_back(p.row());
    Node* node = root_.get();
    for (auto it = chain.rbegin(); it != chain.rend() && node; ++it)
        node = node->child(*it);
    return node;
}

ModelProxyTree::Node* ModelProxyTree::childFor(Node* node, int row, int column, bool& created)
{
    created = false;
    const std::size_t k = node->lowerBound(row);
    if (k < node->count() && node->children[k]->row() == row)
        return node->children[k].get();
    auto child = std::make_unique<Node>();
    child->sourceIndex = sourceModel()->index(row, column, node->sourceIndex);
    child->parent = node;
    child->depth = node->depth + 1;
    Node* result = child.get();
    node->children.insert(node->children.begin() + static_cast<std::ptrdiff_t>(k),
                          std::move(child));
    node->inserted(k);
    created = true;
    return result;
}

// ---------------------------------------------------------------------------
// Expansion
// ---------------------------------------------------------------------------

bool ModelProxyTree::expand(const ModelIndex& index)
{
    if (!canExpand(index))
        return false;
    const Location at = locate(index.row());
    if (!at.node)
        return false;
    bool created = false;
    Node* child = childFor(at.node, at.offset, index.column(), created);
    if (child->expanded)
        return created;
    setNodeExpanded(child, true);
    const ModelIndex sourceIndex = child->sourceIndex;
    sourceModel()->setExpandedState(sourceIndex, true);
    return true;
}

bool ModelProxyTree::expandAndRefresh(const ModelIndex& index)
{
    if (!expand(index))
        return false;
    refreshViews();
    return true;
}

bool ModelProxyTree::collapse(const ModelIndex& index)
{
    if (!canExpand(index))
        return false;
    const Location at = locate(index.row());
    if (!at.node)
        return false;
    Node* child = at.node->child(at.offset);
    if (!child || !child->expanded)
        return false;
    const ModelIndex sourceIndex = child->sourceIndex;
    setNodeExpanded(child, false);
    if (Model* source = sourceModel())
        source->setExpandedState(sourceIndex, false);
    refreshViews();
    return true;
}

void ModelProxyTree::toggle(const ModelIndex& index)
{
    if (!hasChildren(index))
        return;
    const Location at = locate(index.row());
    if (!at.node)
        return;
    bool created = false;
    Node* child = childFor(at.node, at.offset, index.column(), created);
    const bool expanded = !child->expanded;
    const ModelIndex sourceIndex = child->sourceIndex;
    setNodeExpanded(child, expanded);
    if (Model* source = sourceModel())
        source->setExpandedState(sourceIndex, expanded);
    refreshViews();
}

void ModelProxyTree::setExpanded(const ModelIndex& index, bool expanded)
{
    if (expanded)
        expandAndRefresh(index);
    else
        collapse(index);
}

void ModelProxyTree::expandAll(bool expand)
{
    batch([&] {
        if (expand) {
            // Expanding adds rows: the count is read again after each step.
            for (int i = 0; i < rowCount(); ++i)
                expandAndRefresh(index(i, 0));
            return;
        }
        int i = rowCount();
        while (i > 0) {
            --i;
            // Collapsing removes rows.
            i = std::min(i, rowCount() - 1);
            collapse(index(i, 0));
        }
    });
}

void ModelProxyTree::ensureVisible(const ModelIndex& rootIndex)
{
    Model* source = sourceModel();
    if (!source)
        return;
    const ModelIndex s = source->mapFromRoot(rootIndex);
    std::vector<ModelIndex> ancestors;
    for (ModelIndex p = source->parent(s); p.isValid(); p = source->parent(p))
        ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        expandAndRefresh(mapFromSource(*it));
}

int ModelProxyTree::indentLevel(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    int level = 0;
    for (ModelIndex m = source->parent(mapToSource(index)); m.isValid(); m = source->parent(m))
        if (!source->flags(m).test(ModelFlag::Group))
            ++level;
    return level;
}

void ModelProxyTree::restoreExpansion(const ModelIndex& sourceIndex)
{
    Model* source = sourceModel();
    if (!source)
        return;
    // A row that cannot expand has no expansion to restore.
    if (!source->canExpand(sourceIndex))
        return;
    const ModelIndex v = mapFromSource(sourceIndex);
    if (!v.isValid())
        return;
    const bool expanded = source->expandedState(sourceIndex);
    setExpanded(v, expanded);
    if (!expanded)
        return;
    const int n = source->rowCount(sourceIndex);
    for (int i = 0; i < n; ++i)
        restoreExpansion(source->index(i, 0, sourceIndex));
}

void ModelProxyTree::resetAll()
{
    root_ = std::make_unique<Node>();
    root_->expanded = true;
    recount();
    Model* source = sourceModel();
    if (!source)
        return;
    batch([&] {
        const int n = source->rowCount(ModelIndex::root());
        for (int i = 0; i < n; ++i)
            restoreExpansion(source->index(i, 0, ModelIndex::root()));
    });
}

// ---------------------------------------------------------------------------
// Model operations
// ---------------------------------------------------------------------------

int ModelProxyTree::rowCount(const ModelIndex&) const
{
    return root_->visible();
}

ModelIndex ModelProxyTree::parent(const ModelIndex&) const
{
    return ModelIndex();
}

bool ModelProxyTree::moveItems(int position, const ModelIndex& target, const ModelSelection& items,
                               ModelSelection* result)
{
    ModelSelection moved;
    if (!ModelProxy::moveItems(position, target, items, &moved))
        return false;
    if (result)
        *result = moved;
    batch([&] {
        for (const ModelIndex& index : moved)
            restoreExpansion(mapToSource(index));
    });
    return true;
}

bool ModelProxyTree::isExpanded(const ModelIndex& index) const
{
    const Location at = locate(index.row());
    if (!at.node)
        return false;
    const Node* child = at.node->child(at.offset);
    return child && child->expanded;
}

ModelIndex ModelProxyTree::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    const Location at = locate(index.row());
    if (!at.node)
        return ModelIndex();
    return source->index(at.offset, index.column(), at.node->sourceIndex);
}

ModelIndex ModelProxyTree::mapFromSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source || index.isRoot())
        return ModelIndex();
    const int position = visiblePosition(source->parent(index), index.row());
    if (position < 0)
        return ModelIndex();
    return ModelIndex(position, index.column());
}

void ModelProxyTree::emitModelSignal(Model* source)
{
    resetAll();
    ModelProxy::emitModelSignal(source);
}

// ---------------------------------------------------------------------------
// Source notifications
// ---------------------------------------------------------------------------

void ModelProxyTree::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (recounting_)
        return;
    Node* node = nodeFor(parent);
    if (!node || last < first)
        return;
    // The range as the views knew it, before anything changes.
    Node* lastNode = nullptr;
    const int start = visiblePosition(parent, first);
    int end = visiblePosition(parent, last, &lastNode);
    if (end >= 0 && lastNode && lastNode->expanded)
        end += lastNode->visible();

    Model* source = sourceModel();
    const int n = last - first + 1;
    const int old = node->visible();
    auto& children = node->children;
    const auto from = children.begin() + static_cast<std::ptrdiff_t>(node->lowerBound(first));
    auto to = from;
    while (to != children.end() && (*to)->row() <= last) {
        node->childSum -= (*to)->visible();
        ++to;
    }
    const auto kept = children.erase(from, to);
    for (auto it = kept; it != children.end(); ++it)
        (*it)->sourceIndex.setRow((*it)->row() - n, source);
    node->fenValid = false;
    node->rows = source->rowCount(node->sourceIndex);
    propagate(node, old);

    if (start >= 0 && end >= 0)
        emitRowsRemoved(ModelIndex::root(), start, end);
}

void ModelProxyTree::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (recounting_)
        return;
    Node* node = nodeFor(parent);
    if (!node || last < first)
        return;
    Model* source = sourceModel();
    const int n = last - first + 1;
    // Rows after the insertion move down; the visible counts stay, so the
    // prefix sums stay valid.
    for (std::size_t k = node->lowerBound(first); k < node->count(); ++k)
        node->children[k]->sourceIndex.setRow(node->children[k]->row() + n, source);
    updateRows(node);

    Node* lastNode = nullptr;
    const int start = visiblePosition(parent, first);
    int end = visiblePosition(parent, last, &lastNode);
    if (end >= 0 && lastNode && lastNode->expanded)
        end += lastNode->visible();
    if (start < 0 || end < 0)
        return;
    GuardedPtr<Model> self(this);
    emitRowsInserted(ModelIndex::root(), start, end);
    if (!self)
        return;
    // The new rows take the expansion the source stored for them, wherever
    // they were inserted.
    batch([&] {
        for (int i = end; i >= start; --i) {
            const ModelIndex s = mapToSource(index(i, parent.column()));
            if (s.isValid())
                restoreExpansion(s);
        }
    });
}

void ModelProxyTree::onSourceColumnsInserted(const ModelIndex&, int first, int last)
{
    emitColumnsInserted(ModelIndex::root(), first, last);
}

void ModelProxyTree::onSourceColumnsRemoved(const ModelIndex&, int first, int last)
{
    emitColumnsRemoved(ModelIndex::root(), first, last);
}

void ModelProxyTree::onSourceAboutToReset()
{
    emitAboutToReset();
}

void ModelProxyTree::onSourceReset()
{
    GuardedPtr<Model> self(this);
    resetAll();
    if (self)
        emitStructureReset();
    if (self)
        emitReset();
}

void ModelProxyTree::onSourceChanged(const ModelSelection& selection, const Model* model)
{
    // A reset of the source's views may come with any change of its rows;
    // a change of cells leaves the counts as they are.
    if (selection.isEmpty())
        recount();
    ModelProxy::onSourceChanged(selection, model);
}

} // namespace korr
