// The grid's input and in-place editing: mouse, keyboard, hover, resize
// grips, drag selection and the one editor at a time. These first forms
// let every event go on and open no editor.
#include "gui/grids/AbstractGrid.h"

#include "gui/grids/GridViewport.h"

#include <wx/event.h>

namespace korr::gui::wx {

wxWindow* AbstractGrid::editorFor(int, int, bool)
{
    return editor_;
}

bool AbstractGrid::setEditor(wxWindow*, int, int, bool)
{
    return false;
}

bool AbstractGrid::canToggleCurrent()
{
    return false;
}

void AbstractGrid::onMouse(wxMouseEvent& event)
{
    event.Skip();
}

void AbstractGrid::onCaptureLost(wxMouseCaptureLostEvent&)
{
    mouseCaptured_ = false;
}

void AbstractGrid::onEditorKey(wxKeyEvent& event)
{
    event.Skip();
}

void AbstractGrid::onKeyDown(wxKeyEvent& event)
{
    event.Skip();
}

void AbstractGrid::onKeyUp(wxKeyEvent& event)
{
    event.Skip();
}

void AbstractGrid::closeEditor(CloseEditorAction) {}

bool AbstractGrid::editNextCell()
{
    return false;
}

bool AbstractGrid::editPreviousCell()
{
    return false;
}

void AbstractGrid::repositionEditor() {}

void AbstractGrid::onClose(wxCloseEvent& event)
{
    event.Skip();
}

void AbstractGrid::onPress(GridCellEvent&) {}

void AbstractGrid::onMouseUp(GridCellEvent&) {}

void AbstractGrid::onClick(GridCellEvent& event)
{
    cellClicked.emit(event);
}

void AbstractGrid::onDoubleClick(GridCellEvent&) {}

void AbstractGrid::onDrag(GridCellEvent&) {}

void AbstractGrid::onCellEnter(GridCellEvent&) {}

void AbstractGrid::onCellLeave(GridCellEvent&) {}

void AbstractGrid::onEditorClose(wxCloseEvent& event)
{
    event.Skip();
}

void AbstractGrid::onTab(wxNavigationKeyEvent& event)
{
    event.Skip();
}

wxWindow* AbstractGrid::createEditorWindow(int, int)
{
    return nullptr;
}

void AbstractGrid::closeEditorWindow(wxWindow*& editor, CloseEditorAction)
{
    editor = nullptr;
}

void AbstractGrid::destroyEditor(wxWindow* editor, int, int)
{
    if (editor)
        editor->Destroy();
}

void AbstractGrid::onAutoScroll(int, int) {}

void AbstractGrid::onFocusChanged(wxWindow*, wxWindow* gained)
{
    if (!gained)
        return;
    bool inside = false;
    if (IsShown())
        for (wxWindow* w = gained; w; w = w->GetParent())
            if (w == this) {
                inside = true;
                break;
            }
    if (inside != focusWithin_) {
        focusWithin_ = inside;
        invalidateLayout();
    }
}

} // namespace korr::gui::wx
