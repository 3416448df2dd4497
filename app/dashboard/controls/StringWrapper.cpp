/*
 * Appends each line that Wrap reports to a caller's string, with a line feed first once that
 * string holds text, so leading empty lines vanish.
 */
#include "app/dashboard/controls/StringWrapper.h"

#include <wx/window.h>

namespace txcore {

void StringWrapper::OnOutputLine(const wxString& line)
{
    if (!target_.empty())
        target_ += L'\n';
    target_ += line;
}

korr::String StringWrapper::wrap(wxWindow* window, const korr::String& text, int width)
{
    korr::String out;
    if (!window || text.empty())
        return out;
    StringWrapper wrapper(out);
    wrapper.Wrap(window, text, width);
    return out;
}

} // namespace txcore
