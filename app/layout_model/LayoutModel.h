#pragma once
// LayoutModel: an item model that mirrors, as a tree, what the user sees of
// the window layout: the main frame's tab groups and their pages, the right
// and bottom sidebars, the user wizards and their steps, and below each of
// them the dock components, docked windows, group panels, tabs views and
// views. The "Tab Windows" hierarchy panel shows it with one column,
// "Component" (the node's name, its icon drawn before the text, edited in
// place with a text edit that renames the object).
//
// The model never owns what it mirrors: each node holds its object weakly
// and acts on it through the object's own operations (LayoutModelNodes.h).
// The tree is rebuilt whole, never patched: isOutOfDate compares the tree
// with the live objects, rebuild builds a fresh one (announcing a reset).
// Nodes whose objects died are ignored; no operation reports errors.
//
// Comparison: a node matches an object when its reference, icon and name
// equal the object's reference and the name and icon its parent gives it,
// and its children match the object's children in order, or the node is a
// page not loaded yet with its "Loading..." child while the page has none.
// User wizards and their steps get from their parent the very name and icon
// their nodes build ("Wizard: %0 (%1)" with the wizard's icon; "%0 (%1)" or
// "Unpaged" with "page.png"), so a tree with a wizard is out of date only
// when a wizard or a step changed.
//
// Built without a root reference, the model shows the main frame of the
// host it is made with (ILayoutModelHost); without one it is empty. Main
// thread only.
#include "app/layout_model/LayoutModelNode.h"
#include "app/layout_model/LayoutObjectRef.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/ModelEditorFactory.h"
#include "core/models/model/ModelSelection.h"
#include "core/models/model/TreeModel.h"

#include <optional>
#include <vector>

class wxWindow;

namespace txcore {

class ILayoutModelHost;

struct LayoutModelNodeTraits : korr::FieldTraits<LayoutModelNode*>
{
    LayoutModelNodeTraits();
};

// What a reference tells about one child: the child's reference and the
// parts of the node information it sets (the others keep their values).
struct LayoutChildEntry
{
    LayoutObjectRef ref;
    std::optional<korr::String> name;
    std::optional<korr::gui::wx::Icon> icon;
    std::optional<LayoutTabHost> tabHost;

    void applyTo(LayoutNodeInfo& info) const;
};

// The model is also the editor factory of its column: the grid that shows it
// sets it as its editor factory.
class LayoutModel : public korr::TTreeModel<LayoutModelNode, LayoutModelNodeTraits>,
                    public korr::ui::ModelEditorFactory
{
public:
    // For the main frame of `host` when `rootRef` is none, else for that
    // object. `host` (may be null) outlives the model.
    explicit LayoutModel(ILayoutModelHost* host, const LayoutObjectRef& rootRef = {});
    ~LayoutModel() override;

    bool isRooted() const { return rooted_; }
    // The same answer for every index: a model built for one object shows
    // that object's subtree as its whole tree.
    bool isRooted(const korr::ModelIndex& /*index*/) const override { return rooted_; }
    ILayoutModelHost* mainFrame() const { return mainFrame_; }
    const LayoutObjectRef& rootRef() const { return rootRef_; }
    LayoutModelNode* rootNode() const { return topNode(); }

    bool isOutOfDate();
    void rebuild();

    // Calls activate on the index's node; nothing for an invalid index.
    void activate(const korr::ModelIndex& index);
    // close on every selected node (collected first), in selection order;
    // then refresh on every node.
    void closeObjects(const korr::ModelSelection& selection);
    // Highlights the selected nodes' components and no others, selects the
    // first one's component, then refreshes every node.
    void setHighlightedSelection(const korr::ModelSelection& selection);
    // Every node, parent before children, whose dock component is selected.
    void highlightedSelection(korr::ModelSelection& selection);

    // The node of a row; null for the root and for indexes of no row.
    LayoutModelNode* nodeAt(const korr::ModelIndex& index) const;
    // The name's text edit; null for an index that names no row.
    wxWindow* createEditor(wxWindow* parent, korr::Model& model, const korr::ModelIndex& index,
                           const korr::ui::ModelEditorStyle& style,
                           korr::ModelEditorHost* host) override;

    // The model emits changed for the node's row (nothing when it has none).
    void emitNodeChanged(LayoutModelNode* node);

    // The children of a reference as the model builds and compares them.
    static std::vector<LayoutChildEntry> childrenOf(const LayoutObjectRef& ref);

    // Re-emits the page selection signal of every node of the tree.
    korr::Signal<wxWindow*> pageSelectionChanged;

private:
    LayoutModelNodePtr build(const LayoutObjectRef& ref, const LayoutNodeInfo& info);
    LayoutModelNodePtr makeNode(const LayoutObjectRef& ref);
    bool matches(LayoutModelNode* node, const LayoutObjectRef& ref, const LayoutNodeInfo& info);
    // The root's object while it lives; none once it died.
    LayoutObjectRef liveRootRef();
    // Every node in tree order (parent first).
    std::vector<LayoutModelNode*> allNodes() const;

    LayoutObjectRef rootRef_;
    ILayoutModelHost* mainFrame_ = nullptr;
    bool rooted_ = false;
    bool built_ = false;
};

} // namespace txcore
