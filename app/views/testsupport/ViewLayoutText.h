#pragma once
// A view written to the text a layout file keeps of it ("window" element,
// through the view registry, with the session the view archives against),
// and a view made again from such a text: what the views' layout tests do to
// see that a view comes back as it was stored.
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"

class wxWindow;

namespace txcore::testing {

inline korr::String writeViewLayout(wxWindow* view, IViewSession* session, wxWindow* parent)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        ViewSessionArchiveScope scope(out, session);
        korr::ArchiveElement root(L"window", out);
        korr::ViewRegistry::instance().archiveWindow(out, view, parent);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

// The view the text makes under parent; null when it names no view class
// the registry knows.
inline wxWindow* readViewLayout(const korr::String& text, IViewSession* session, wxWindow* parent)
{
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    ViewSessionArchiveScope scope(in, session);
    korr::ArchiveElement root(L"window", in);
    wxWindow* view = nullptr;
    korr::ViewRegistry::instance().archiveWindow(in, view, parent);
    return view;
}

} // namespace txcore::testing
