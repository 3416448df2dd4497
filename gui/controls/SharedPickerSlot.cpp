/*
 * Lends one cached picker window to one editor at a time and makes extra windows while it is out.
 * acquire() marks the slot taken, storeConnection() ties the picker to its property, and release()
 * or abandon() cuts that tie and frees the slot.
 */
#include "gui/controls/SharedPickerSlot.h"

#include "gui/widgets/AnimTimer.h"

#include <wx/app.h>

namespace korr::gui::wx {

wxWindow* SharedPickerSlot::acquire(wxWindow* parent,
                                    const std::function<wxWindow*(wxWindow*)>& make, bool& shared)
{
    // A picker destroyed in mid-edit counts as not in use although inUse_ is still true, so the
    // slot does not stay blocked.
    if (inUse()) {
        shared = false;
        return make(parent);
    }
    shared = true;
    if (wxWindow* picker = picker_.get()) {
        if (picker->GetParent() != parent)
            picker->Reparent(parent);
    } else {
        picker_ = make(parent);
    }
    inUse_ = true;
    return picker_.get();
}

void SharedPickerSlot::storeConnection(SignalConnectionTemporary connection)
{
    connection_.disconnect();
    connection_ = std::move(connection);
}

bool SharedPickerSlot::release(wxWindow* editor)
{
    wxWindow* picker = picker_.get();
    if (!editor || editor != picker)
        return false;
    picker->Hide();
    // Parked here, the picker is not destroyed along with the editor's parent.
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (top && top != picker->GetParent())
        picker->Reparent(top);
    connection_.disconnect();
    connection_ = SignalConnectionTemporary();
    inUse_ = false;
    return true;
}

void SharedPickerSlot::abandon()
{
    connection_.disconnect();
    connection_ = SignalConnectionTemporary();
    inUse_ = false;
}

void SharedPickerSlot::close(wxWindow* editor)
{
    if (!editor || release(editor))
        return;
    editor->Hide();
    destroyLater(editor);
}

} // namespace korr::gui::wx
