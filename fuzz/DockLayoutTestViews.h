// Test views for the layout fuzz target. The target runs without a display,
// so its views are window objects that are never created on screen, with a
// view part that has no window: the window references of a layout reach
// them through the view registry (installed as the docked windows' window
// archiver) under the name "TestView", and every other class name of a
// layout reaches no factory at all. A view reads and writes its properties
// as every view does. The views made for one input are deleted with it.
#pragma once

#include "app/docking/model/WindowArchiveScope.h"
#include "app/views/AppView.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"

#include <memory>
#include <vector>
#include <wx/window.h>

namespace fuzzviews {

class TestView : public wxWindow, public txcore::AppView
{
public:
    TestView() : AppView(nullptr, nullptr) {}
    void serialize(korr::Archive& archive) override { AppView::serialize(archive); }
    void collectObjects(txcore::ViewObjectList&) override {}
    void setPageBackground(const wxColour&) override {}
};

inline std::vector<std::unique_ptr<TestView>>& madeViews()
{
    static std::vector<std::unique_ptr<TestView>> views;
    return views;
}

// The window the views of a layout are read and written under.
inline wxWindow* parentWindow()
{
    static wxWindow* window = new wxWindow();
    return window;
}

// Once per process.
inline void install()
{
    korr::ViewRegistry::instance().registerView(
        typeid(TestView), korr::String("TestView"), [](wxWindow*) -> wxWindow* {
            madeViews().push_back(std::make_unique<TestView>());
            return madeViews().back().get();
        });
    korr::installViewArchiver();
}

// Puts the parent window on an archive's context stack.
class ParentScope
{
public:
    explicit ParentScope(korr::Archive& archive) : scope_(archive, parentWindow()) {}

private:
    txcore::WindowArchiveScope scope_;
};

// Deletes the views made while it lived (declare it before the layouts that
// hold them, so it goes after them).
class InputViews
{
public:
    InputViews() = default;
    InputViews(const InputViews&) = delete;
    InputViews& operator=(const InputViews&) = delete;
    ~InputViews() { madeViews().clear(); }
};

} // namespace fuzzviews
