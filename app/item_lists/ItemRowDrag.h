#pragma once
// txcore::ItemRowDrag: the drag of an item list's selected rows with the
// toolkit's own drag tracking (gui/widgets/DragEventHandler.h), shared by
// the channel list and the option lists. The drag carries the rows' names as
// a ComponentDragData of the list's format. Once the drag starts, a frame
// naming the item (or "Multiple Items", VdfItemGridPanel::dragImageText)
// follows the pointer, beside it, until the drag ends. The window under the
// pointer, and on up its parents until one handles them, gets the drag's
// EVT_DRAG_OVER and EVT_DRAG_DROP events; a drop that no window takes is
// offered to the list (VdfItemGridPanel::dropNotTaken).
//
// The list owns its drag; destroying it during its own drag ends the drag,
// so the tracking never reaches a dead source. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/ComponentDragData.h"
#include "gui/widgets/IDragHandler.h"
#include "gui/widgets/IDragSource.h"

#include <memory>
#include <vector>
#include <wx/event.h>
#include <wx/weakref.h>

class wxPoint;
class wxWindow;

namespace txcore {

class VdfItemGridPanel;

class ItemRowDrag final : public korr::gui::wx::IDragHandler, public korr::gui::wx::IDragSource
{
public:
    explicit ItemRowDrag(VdfItemGridPanel& panel) : panel_(panel) {}
    ~ItemRowDrag() override;
    ItemRowDrag(const ItemRowDrag&) = delete;
    ItemRowDrag& operator=(const ItemRowDrag&) = delete;

    // Starts tracking a press of `button` at a screen point for a drag of
    // the names in the format; false when another drag runs or there are no
    // names.
    bool begin(const char* format, const std::vector<korr::String>& names, int button,
               const wxPoint& screenPosition);
    // While this drag is the one being tracked.
    bool isRunning() const;
    // The names being dragged (empty when no drag runs).
    std::vector<korr::String> names() const;
    // The frame that follows the pointer, while it does.
    wxWindow* image() const { return image_.get(); }

    // ---- IDragSource ----
    wxDataObject* dataObject() override { return data_.get(); }

    // ---- IDragHandler ----
    void onDragStart(const korr::gui::wx::DragInfo* info) override;
    void onDragMove(const korr::gui::wx::DragInfo* info) override;
    bool onDragEnd(bool cancelled, const korr::gui::wx::DragInfo* info) override;
    void onDragFinished(bool notTaken, const korr::gui::wx::DragInfo* info) override;

private:
    // Sends a drag event to the window under the pointer and on up its
    // parents until one handles it; the handler's result (wxDragNone: none).
    int send(wxEventType type, const korr::gui::wx::DragInfo* info);
    void moveImage(const korr::gui::wx::DragInfo* info);

    VdfItemGridPanel& panel_;
    std::unique_ptr<korr::gui::wx::ComponentDragData> data_;
    wxWeakRef<wxWindow> image_;
};

} // namespace txcore
