#pragma once
// Key events made by tests. The GUI library's key event leaves its raw key
// code and flags unset, and the key filters read the raw code (the key
// symbol GTK sends): a made event starts with both at 0, no key symbol, as
// if the platform had sent none.
#include <wx/event.h>

namespace korr::testing {

inline wxKeyEvent keyEvent(wxEventType type)
{
    wxKeyEvent event(type);
    event.m_rawCode = 0;
    event.m_rawFlags = 0;
    return event;
}

} // namespace korr::testing
