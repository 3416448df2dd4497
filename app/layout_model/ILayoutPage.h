#pragma once
// ILayoutPage: what the layout model asks of a work page beyond IViewPage
// (app/views/IViewPage.h): whether its stored layout has been read, and
// reading it now.
//
// The model asks a work page (IWorkPage, app/views/IWorkPage.h) first; other
// pages that keep their layout until first shown implement this beside
// IViewPage, and the model finds it by casting the page's window. A page
// that implements neither counts as loaded. Main thread only.
class wxWindow;

namespace txcore {

class ILayoutPage
{
public:
    virtual ~ILayoutPage() = default;

    virtual bool isLayoutLoaded() = 0;
    // Reads the stored layout now; nothing when it is loaded already or
    // nothing is stored.
    virtual void loadLayout() = 0;

    // The page of that window, or null.
    static ILayoutPage* fromWindow(wxWindow* window);
};

} // namespace txcore
