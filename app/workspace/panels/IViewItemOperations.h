#pragma once
// txcore::IViewItemOperations: the view explorer's operations on its items
// that another library provides: opening the selection as views in a new or
// the current tab, the "Add" entries (folders, existing objects, function
// objects, user log maps), the clipboard and deletion, and dragging items
// within the tree or onto work pages. The explorer is handed them
// (ViewsPanel::setItemOperations); until it is, the matching menu entries
// are shown disabled and no drag starts. Main thread only.
namespace txcore {

class ViewItemTreeGrid;
class ViewsPanel;

class IViewItemOperations
{
public:
    virtual void openSelectedInNewTab(ViewsPanel& panel) = 0;
    virtual void openSelectedInCurrentTab(ViewsPanel& panel) = 0;
    virtual void newFolder(ViewsPanel& panel) = 0;
    virtual void addExistingItems(ViewsPanel& panel) = 0;
    virtual void newFunctionObject(ViewsPanel& panel) = 0;
    virtual void newUserLogMap(ViewsPanel& panel) = 0;
    virtual void cut(ViewsPanel& panel) = 0;
    virtual void copy(ViewsPanel& panel) = 0;
    virtual void paste(ViewsPanel& panel) = 0;
    // Whether anything was removed.
    virtual bool deleteSelection(ViewsPanel& panel) = 0;
    // The grid saw the start of a drag.
    virtual void startDrag(ViewsPanel& panel, ViewItemTreeGrid& grid) = 0;

protected:
    ~IViewItemOperations() = default;
};

} // namespace txcore
