/*
 * Carries one drag of row names from the press to its end, on top of the shared DragEventHandler.
 * begin stores the names and hands this object over as both source and handler; the callbacks then
 * move the image and send drag events to the windows under the pointer. onDragFinished drops image
 * and names, which leaves the object ready for the next begin.
 */
#include "app/item_lists/ItemRowDrag.h"
#include "app/item_lists/VdfItemGrid.h"
#include "gui/widgets/DragEventHandler.h"

#include <wx/dnd.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

ItemRowDrag::~ItemRowDrag()
{
    if (isRunning())
        gw::DragEventHandler::instance().end(true);
    if (image_)
        image_->Destroy();
}

bool ItemRowDrag::begin(const char* format, const std::vector<String>& names, int button,
                        const wxPoint& screenPosition)
{
    auto& driver = gw::DragEventHandler::instance();
    // Leaves before data_ is touched, so a refused call cannot take the names away from a drag
    // that is already running.
    if (driver.handler() || !format || names.empty())
        return false;
    data_ = std::make_unique<gw::ComponentDragData>(format, names);
    gw::beginDrag(this, button, screenPosition, this);
    // Whether tracking started is read from the driver: only if it now has this object as its
    // handler are the names kept.
    if (isRunning())
        return true;
    data_.reset();
    return false;
}

bool ItemRowDrag::isRunning() const
{
    return gw::DragEventHandler::instance().handler() == static_cast<const gw::IDragHandler*>(this);
}

std::vector<String> ItemRowDrag::names() const
{
    return data_ ? data_->names() : std::vector<String>();
}

void ItemRowDrag::onDragStart(const gw::DragInfo* info)
{
    if (image_)
        image_->Destroy();
    image_ = panel_.createDragImage(names());
    if (!image_)
        return;
    moveImage(info);
    // The frame follows the pointer; it never takes the activation from
    // the list.
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(image_.get()))
        frame->ShowWithoutActivating();
    else
        image_->Show();
}

void ItemRowDrag::moveImage(const gw::DragInfo* info)
{
    // Beside the pointer, so that the window under it stays the one found.
    if (image_ && info)
        image_->Move(info->position.x + 8, info->position.y + 8);
}

void ItemRowDrag::onDragMove(const gw::DragInfo* info)
{
    moveImage(info);
    send(gw::EVT_DRAG_OVER, info);
}

// A cancelled drag sends no drop event. A window that handles the drop but leaves its result at
// wxDragNone counts as not taking it, so the list is still asked.
bool ItemRowDrag::onDragEnd(bool cancelled, const gw::DragInfo* info)
{
    if (cancelled)
        return false;
    if (send(gw::EVT_DRAG_DROP, info) != wxDragNone)
        return true;
    return panel_.dropNotTaken(names(), info);
}

void ItemRowDrag::onDragFinished(bool, const gw::DragInfo*)
{
    if (image_)
        image_->Destroy();
    image_ = nullptr;
    data_.reset();
}

// The first window to handle the event ends the walk, whatever result it set. The walk also stops
// at the top-level window, so a dialog's drag events do not pass on to the frame that owns it.
int ItemRowDrag::send(wxEventType type, const gw::DragInfo* info)
{
    wxWindow* target = gw::DragEventHandler::instance().hoverTarget();
    if (!target && info)
        target = wxFindWindowAtPoint(info->position);
    gw::DragDropEvent event(type, const_cast<gw::DragInfo*>(info));
    for (wxWindow* window = target; window; window = window->GetParent()) {
        event.SetEventObject(window);
        if (window->GetEventHandler()->ProcessEvent(event))
            return event.result();
        if (window->IsTopLevel())
            break;
    }
    return wxDragNone;
}

} // namespace txcore
