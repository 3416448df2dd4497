#include "app/frame/commands/SingleInstanceWindow.h"

#include <wx/app.h>

namespace txcore {

SingleInstanceWindow::Factory SingleInstanceWindow::setFactory(Factory factory)
{
    Factory before = std::move(factory_);
    factory_ = std::move(factory);
    return before;
}

wxWindow* SingleInstanceWindow::window() const
{
    wxWindow* live = window_.get();
    if (live && wxTheApp && wxTheApp->IsScheduledForDestruction(live))
        return nullptr;
    return live;
}

wxWindow* SingleInstanceWindow::show()
{
    wxWindow* live = window();
    if (!live) {
        if (!factory_)
            return nullptr;
        live = factory_();
        window_ = live;
        if (!live)
            return nullptr;
    }
    live->Show();
    live->Raise();
    return live;
}

} // namespace txcore
