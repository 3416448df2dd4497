/*
 * Builds one property tree out of several by walking them in parallel from their roots.
 * combineLevel takes one node per model, pairs the first node's children with their counterparts
 * in the others and calls itself on paired categories. addRows then puts the finished rows into a
 * new model. Working the rows out first lets a category that ends up empty be dropped before the
 * model sees it.
 */
#include "core/models/properties/CombinedProperties.h"

namespace korr {

namespace {

// The child of `node` that stands for `like` (same id, name and kind).
const PropertyNode* matchingChild(const PropertyNode& node, const Property& like)
{
    // The first match wins, so twins under the first model's node pair with the same child here.
    for (const RCPtr<PropertyNode>& child : node.children) {
        const Property* p = child ? child->property.get() : nullptr;
        if (p && p->isCategory() == like.isCategory() && p->id() == like.id() &&
            p->name() == like.name())
            return child.get();
    }
    return nullptr;
}

// One combined row and the rows under it, before they go into the model.
struct Combined
{
    RefCountedGuardedPtr<Property> property;
    std::vector<Combined> children;
};

std::vector<Combined> combineLevel(const std::vector<const PropertyNode*>& nodes)
{
    std::vector<Combined> out;
    // Needs at least one node; both callers pass a non-empty list.
    const PropertyNode& first = *nodes.front();
    for (const RCPtr<PropertyNode>& child : first.children) {
        Property* property = child ? child->property.get() : nullptr;
        if (!property)
            continue;
        std::vector<const PropertyNode*> matches{child.get()};
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            const PropertyNode* match = matchingChild(*nodes[i], *property);
            if (!match)
                break;
            matches.push_back(match);
        }
        // A break above leaves the list short: if the second of three models lacks the row, it
        // holds 1 of 3.
        if (matches.size() != nodes.size())
            continue;
        Combined row;
        if (property->isCategory()) {
            // The matches keep the order of the nodes, so the first model leads at every depth.
            row.children = combineLevel(matches);
            if (row.children.empty())
                continue;
            row.property = RefCountedGuardedPtr<Property>(
                new PropertyCategory(property->id(), property->name(), property->hint()));
        } else {
            std::vector<Property*> members;
            for (const PropertyNode* match : matches)
                members.push_back(match->property.get());
            row.property = property->makeMulti(members.data(), static_cast<int>(members.size()));
            if (!row.property)
                continue;
        }
        out.push_back(std::move(row));
    }
    return out;
}

void addRows(PropertyModel& model, const std::vector<Combined>& rows, Property* parent)
{
    for (const Combined& row : rows) {
        // The parent goes in before its children, which name it as theirs.
        model.addProperty(row.property.get(), parent);
        addRows(model, row.children, row.property.get());
    }
}

} // namespace

std::shared_ptr<PropertyModel>
combineProperties(const std::vector<std::shared_ptr<PropertyModel>>& models)
{
    if (models.empty())
        return nullptr;
    if (models.size() == 1)
        return models.front();
    std::vector<const PropertyNode*> roots;
    for (const std::shared_ptr<PropertyModel>& model : models) {
        // One model without a tree leaves nothing in common: the result is empty, not null.
        if (!model || !model->root())
            return std::make_shared<PropertyModel>();
        roots.push_back(model->root());
    }
    auto combined = std::make_shared<PropertyModel>();
    addRows(*combined, combineLevel(roots), nullptr);
    return combined;
}

} // namespace korr
