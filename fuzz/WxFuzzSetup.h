// The GUI library for fuzz targets that decode images or build bitmaps: it
// is initialised without a display, and any of its assertions (a message box
// in the program) ends the run as a finding.
#pragma once

#include <cstdlib>
#include <wx/debug.h>
#include <wx/init.h>

namespace fuzzwx {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline void abortOnAssert(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    std::abort();
}

// Once per process, from LLVMFuzzerInitialize.
inline void initialiseGuiLibrary()
{
    static wxInitializer wx;
    require(wx.IsOk());
    wxSetAssertHandler(&abortOnAssert);
}

} // namespace fuzzwx
