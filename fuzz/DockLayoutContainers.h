// The view containers of layouts for the layout fuzz target: tabs views
// (nested tab containers holding work pages, views and further tabs views)
// and group panels (a view holding a work page). Both are windows, so this
// part runs only when the GUI library could start on a display; without one
// the target reads the window-free layouts alone.
//
// A tabs view read from any input holds at most the tab limit per view,
// nests no deeper than the layout limit, and writes a layout that reads back
// to the same layout. Its pages are the frame's work pages (their
// attributes, script and kept content): the titles of a kept content are
// listed without reading it, then the page reads what it kept. Group
// panels stand in docked windows of the layouts read by the rest of the
// target (the registry makes them under a real window) and are read here on
// their own too.
#pragma once

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/views/GroupPanel.h"
#include "app/views/IWorkPage.h"
#include "app/views/TabsView.h"
#include "app/views/ViewRegistry.h"
#include "app/views/ViewServices.h"
#include "app/workspace/WorkPage.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>

namespace fuzzcontainers {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Set before the GUI library starts: a GUI application when there is a display.
inline void prepareApplication()
{
    if (std::getenv("DISPLAY"))
        wxApp::SetInstance(new wxApp);
}

inline bool available()
{
    // Without a display the instance is a console application, which
    // wxTheApp (a cast to wxApp) must not name.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    return app && app->IsGUI();
}

// The hidden frame the containers of one input live in.
inline wxFrame* frame()
{
    static wxFrame* made = new wxFrame(nullptr, wxID_ANY, "layout");
    return made;
}

// Once per process, after the GUI library started.
inline void install()
{
    korr::ViewRegistry::instance().registerView(
        typeid(txcore::GroupPanel), korr::String("GroupPanel"), [](wxWindow* parent) -> wxWindow* {
            // The rest of the target reads views under a window with no
            // native counterpart; a group panel needs a real one.
            return new txcore::GroupPanel(parent && parent->GetHandle() ? parent : frame());
        });
}

// Destroys the windows made for one input (declare it before the layouts
// that show them).
class InputWindows
{
public:
    InputWindows() = default;
    InputWindows(const InputWindows&) = delete;
    InputWindows& operator=(const InputWindows&) = delete;
    ~InputWindows()
    {
        if (!available())
            return;
        // Closed windows and deferred calls of this input go now.
        wxTheApp->ProcessPendingEvents();
        frame()->DestroyChildren();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
};

// The services the tabs views are read with: work pages for their tabs.
inline txcore::ViewServices workPageServices()
{
    txcore::ViewServices services;
    services.pageFactory = txcore::workPageFactory();
    return services;
}

inline void checkTabs(txcore::TabsView& view, int depth)
{
    require(depth <= txcore::kMaxComponentNesting);
    require(view.count() <= txcore::TabsView::kMaxTabs);
    for (int i = 0; i < view.count(); ++i) {
        const korr::gui::wx::TabPage page = view.pageAt(i);
        require(!page.isNull());
        if (auto* nested = dynamic_cast<txcore::TabsView*>(page.sizer()))
            checkTabs(*nested, depth + 1);
        else if (txcore::IWorkPage* work = txcore::IWorkPage::fromWindow(page.window())) {
            if (auto* workPage = dynamic_cast<txcore::WorkPage*>(work))
                for (const korr::String& title : workPage->listWindowTitles())
                    require(title.size() <= 1u << 20);
            work->loadLayout();
        }
    }
}

inline korr::String writeTabs(txcore::TabsView& view)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        korr::ArchiveElement root(L"layout", out);
        view.serialize(out);
    }
    korr::String text;
    out.writeToString(text, false);
    return text;
}

inline std::unique_ptr<txcore::TabsView> readTabs(const korr::String& text)
{
    auto view = std::make_unique<txcore::TabsView>(frame(), workPageServices());
    korr::ArchiveXml in(korr::ArchiveRead);
    in.readFromString(text);
    korr::ArchiveElement root(L"layout", in);
    view->serialize(in);
    return view;
}

inline std::string writeTabsBinary(txcore::TabsView& view)
{
    std::ostringstream bytes;
    {
        korr::Archive out(bytes, korr::ArchiveWrite);
        view.serialize(out);
    }
    return bytes.str();
}

inline std::unique_ptr<txcore::TabsView> readTabsBinary(const std::string& bytes)
{
    auto view = std::make_unique<txcore::TabsView>(frame(), workPageServices());
    std::istringstream input(bytes);
    korr::Archive in(input, korr::ArchiveRead);
    view->serialize(in);
    return view;
}

inline void fuzzTabs(const std::string& bytes, const korr::String& text)
{
    std::unique_ptr<txcore::TabsView> view;
    try {
        view = readTabsBinary(bytes);
    } catch (const korr::Exception&) {
    }
    if (view) {
        checkTabs(*view, 1);
        const std::string first = writeTabsBinary(*view);
        require(writeTabsBinary(*readTabsBinary(first)) == first);
        view.reset();
    }
    try {
        view = readTabs(text);
    } catch (const korr::Exception&) {
        return;
    }
    checkTabs(*view, 1);
    const korr::String first = writeTabs(*view);
    require(writeTabs(*readTabs(first)) == first);
}

inline void fuzzGroup(const korr::String& text)
{
    auto* group = new txcore::GroupPanel(frame());
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"layout", in);
        group->serialize(in);
    } catch (const korr::Exception&) {
        return;
    }
    require(group->windowCount() >= 0);
    group->ungroup();
}

inline void fuzz(const std::string& bytes, const korr::String& text)
{
    if (!available())
        return;
    fuzzTabs(bytes, text);
    fuzzGroup(text);
}

} // namespace fuzzcontainers
