#pragma once
// Binding windows to help ids (core/runtime/HelpId.h): a bound window shows
// the entry's tooltip and title and answers its id when asked.
#include <string>

class wxWindow;

namespace korr {

struct HelpIdData;

// Sets the window's tooltip to data.tip and, when data.title is not empty, its
// label to the title; then the window answers data.id to helpIdOf. A null
// window is ignored.
void AssignHelpId(const HelpIdData& data, wxWindow* window);
// AssignHelpId with findHelpId(id) (which raises HelpIdNotFoundException for
// an unknown id) when the window is not null.
void assignHelpId(const std::string& id, wxWindow* window);

// The help id the window was bound to (the latest binding wins); empty when
// none was assigned or the window is null.
std::string helpIdOf(wxWindow* window);
// The same question under the name the UI description writer asks it by.
inline std::string getHelpId(wxWindow* window)
{
    return helpIdOf(window);
}

} // namespace korr
