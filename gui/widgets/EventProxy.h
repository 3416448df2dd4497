#pragma once
// korr::gui::wx::EventProxy: a neutral event handler that tool bars and a few
// controls bind functions to. One process-wide instance, built on first use
// (from any thread) and destroyed at exit.
#include <wx/event.h>

namespace korr::gui::wx {

class EventProxy : public wxEvtHandler
{
public:
    static EventProxy& instance();
};

} // namespace korr::gui::wx
