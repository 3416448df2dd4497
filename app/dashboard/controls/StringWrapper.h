#pragma once
// StringWrapper: the toolkit's word wrapper (breaks at spaces, as wide as the
// window's font measures) writing into a text: the wrapped lines joined by
// single line feeds, without a trailing one. An empty text wraps to an empty
// text. Main thread only (it measures with the window).
#include "core/foundation/base/String.h"

#include <wx/textwrapper.h>

class wxWindow;

namespace txcore {

class StringWrapper : public wxTextWrapper
{
public:
    explicit StringWrapper(korr::String& target) : target_(target) {}

    // The text wrapped to `width` pixels in the window's font.
    static korr::String wrap(wxWindow* window, const korr::String& text, int width);

protected:
    void OnOutputLine(const wxString& line) override;
    void OnNewLine() override {}

private:
    korr::String& target_;
};

} // namespace txcore
