/*
 * Defines the five header event types once for the program and the event class's run-time type
 * information; the header's korrwx names are references to these same objects, not further types.
 */
#include "gui/grids/KorrWxHeaderEvent.h"

namespace korr::gui::wx {

// Registered at start-up in this order.
wxDEFINE_EVENT(KORR_EVT_HEADER_CLICK, KorrWxHeaderEvent);
wxDEFINE_EVENT(KORR_EVT_HEADER_RIGHT_CLICK, KorrWxHeaderEvent);
wxDEFINE_EVENT(KORR_EVT_HEADER_BEGIN_RESIZE, KorrWxHeaderEvent);
wxDEFINE_EVENT(KORR_EVT_HEADER_RESIZING, KorrWxHeaderEvent);
wxDEFINE_EVENT(KORR_EVT_HEADER_END_RESIZE, KorrWxHeaderEvent);

wxIMPLEMENT_DYNAMIC_CLASS(KorrWxHeaderEvent, wxNotifyEvent);

KorrWxHeaderEvent::KorrWxHeaderEvent(wxEventType type, int id) : wxNotifyEvent(type, id) {}

} // namespace korr::gui::wx
