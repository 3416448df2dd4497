#pragma once
// What a docking area needs of the splitter that a side drop wraps its
// target in. The area makes the splitter by its kind name ("DockSplitter")
// through the kind registry and reaches it through this interface.
namespace txcore {

class DockComponent;

class IDockSplitterSides
{
public:
    virtual ~IDockSplitterSides() = default;
    // Puts the component Above, Left, Right or Below the single pane; false
    // when the splitter is full or the position is another.
    virtual bool insertAtSide(DockComponent* component, int position) = 0;
};

} // namespace txcore
