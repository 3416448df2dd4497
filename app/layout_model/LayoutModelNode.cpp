/*
 * Supplies the answers a node kind falls back on: most are false, null or none, while activation,
 * change notices and renaming travel along the parent chain. Activation reaches the top first and
 * then works downward, a notice climbs unchanged, and a rename goes up one level with the node's
 * row.
 */
#include "app/layout_model/LayoutModelNode.h"

#include <typeinfo>

namespace txcore {

LayoutModelNode::LayoutModelNode()
{
    value = this;
}

LayoutModelNode::~LayoutModelNode() = default;

bool LayoutModelNode::isSameObject(LayoutModelNode*)
{
    return false;
}

korr::gui::wx::TabPage LayoutModelNode::tabPage()
{
    return {};
}

DockComponent* LayoutModelNode::dockComponent()
{
    return nullptr;
}

korr::IPropertyProvider* LayoutModelNode::propertyProvider()
{
    return nullptr;
}

void LayoutModelNode::setHighlighted(bool) {}

void LayoutModelNode::activate()
{
    // Activating the ancestors can run code that destroys this node, so the guard is tested before
    // a member is read again.
    korr::GuardedPtr<LayoutModelNode> self(this);
    if (LayoutModelNode* parent = parentNode())
        parent->activate();
    if (!self || tabHost_.isEmpty())
        return;
    const korr::gui::wx::TabPage page = tabPage();
    if (!page.isNull())
        tabHost_.select(page);
}

void LayoutModelNode::refresh() {}

bool LayoutModelNode::canDrag()
{
    return false;
}

void LayoutModelNode::close() {}

void LayoutModelNode::notifyChanged(LayoutModelNode* node)
{
    if (LayoutModelNode* parent = parentNode())
        parent->notifyChanged(node);
}

void LayoutModelNode::loadContent() {}

LayoutObjectRef LayoutModelNode::objectRef()
{
    return {};
}

bool LayoutModelNode::rename(const korr::String& name)
{
    LayoutModelNode* parent = parentNode();
    return parent && parent->renameChild(row(), name);
}

bool LayoutModelNode::renameChild(int, const korr::String&)
{
    return false;
}

bool LayoutModelNode::hasContextMenu()
{
    return false;
}

void LayoutModelNode::addContextMenuItems(korr::gui::wx::MenuPopup&, MenuStyle, wxContextMenuEvent*)
{}

bool LayoutModelNode::isPendingLoad()
{
    return false;
}

bool LayoutModelNode::sameKindAndObject(LayoutModelNode* other)
{
    if (!other || typeid(*other) != typeid(*this))
        return false;
    // A node whose object died has no reference, so two dead nodes of one class do not count as
    // the same.
    const LayoutObjectRef mine = objectRef();
    return !mine.isNone() && mine == other->objectRef();
}

} // namespace txcore
