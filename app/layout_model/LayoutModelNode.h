#pragma once
// LayoutModelNode: one row of the layout model's tree (LayoutModel.h), the
// base of the node kinds (LayoutModelNodes.h). A node holds a weak
// reference to the object it stands for (in its kind), its name and icon as
// the tree shows them, the tab host in which its object sits as a page, and
// its children (counted references, in display order). Destroying a node
// clears the parent pointer of every child that still points to it.
//
// The virtual operations act on the node's object through the object's own
// operations; the base answers as below, and a node whose object died does
// nothing and answers false, null or none. The base `activate` activates
// the parent first (activation runs from the root down), then selects the
// node's page in its tab host; the base `notifyChanged` passes the call to
// the parent, so that it climbs to the root; the base `rename` asks the
// parent to rename the child at this node's index.
//
// LayoutNodeInfo is what a parent tells about a child before the child's
// node is built: name, icon, tab host and the model the node reports to.
// Main thread only.
#include "app/layout_model/LayoutObjectRef.h"
#include "app/layout_model/LayoutTabHost.h"
#include "app/views/MenuStyle.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/TreeModel.h"
#include "gui/graphics/Icon.h"
#include "gui/windows/TabPage.h"

class wxContextMenuEvent;
class wxWindow;

namespace korr {
class IPropertyProvider;
}

namespace korr::gui::wx {
class MenuPopup;
}

namespace txcore {

class DockComponent;
class LayoutModel;
class LayoutModelNode;

using LayoutModelNodePtr = korr::RCPtr<LayoutModelNode>;

struct LayoutNodeInfo
{
    korr::String name;
    korr::gui::wx::Icon icon;
    LayoutTabHost tabHost;
    LayoutModel* model = nullptr;
};

// The tree model's value of a node is the node itself, so that the column
// reads the node's name and icon.
class LayoutModelNode : public korr::TTreeModelValueNode<LayoutModelNode*>,
                        public korr::GuardedObject
{
public:
    LayoutModelNode();
    ~LayoutModelNode() override;

    // ---- virtual operations, in slot order -----------------------------------
    virtual bool isSameObject(LayoutModelNode* other);
    virtual korr::gui::wx::TabPage tabPage();
    virtual DockComponent* dockComponent();
    virtual korr::IPropertyProvider* propertyProvider();
    virtual void setHighlighted(bool on);
    virtual void activate();
    virtual void refresh();
    virtual bool canDrag();
    virtual void close();
    virtual void notifyChanged(LayoutModelNode* node);
    virtual void loadContent();
    virtual LayoutObjectRef objectRef();
    // Gives what the node stands for the name; false when it refused it.
    virtual bool rename(const korr::String& name);
    virtual bool renameChild(int index, const korr::String& name);
    virtual bool hasContextMenu();
    virtual void addContextMenuItems(korr::gui::wx::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event);
    virtual bool isPendingLoad();

    // ---- tree ----------------------------------------------------------------
    LayoutModelNode* parentNode() const { return static_cast<LayoutModelNode*>(parent()); }
    LayoutModelNode* childNode(int index) const
    {
        return static_cast<LayoutModelNode*>(child(index));
    }
    void appendChild(LayoutModelNodePtr node) { insertChild(-1, std::move(node)); }

    const korr::String& name() const { return name_; }
    void setName(const korr::String& name) { name_ = name; }
    const korr::gui::wx::Icon& icon() const { return icon_; }
    void setIcon(const korr::gui::wx::Icon& icon) { icon_ = icon; }
    const LayoutTabHost& tabHost() const { return tabHost_; }
    void setTabHost(const LayoutTabHost& host) { tabHost_ = host; }

    // Emitted with the page whose dock area changed its selection.
    korr::Signal<wxWindow*> pageSelectionSignal;

protected:
    // Whether `other` is a node of this node's class whose live object is
    // this node's.
    bool sameKindAndObject(LayoutModelNode* other);

private:
    LayoutTabHost tabHost_;
    korr::String name_;
    korr::gui::wx::Icon icon_;
};

} // namespace txcore
