#pragma once
// WindowlessDockArea: a docking area (kind 0) without a window, for layouts
// that are read, checked, laid out and written without a display (tests,
// the layout fuzz target, tools). Its client rectangle is the size given to
// it; lengths convert at 96 DPI. Its deferred calls wait in a queue of its
// own until runQueuedCalls (there may be no event loop); a layout lays the
// content out over the whole client rectangle.
//
// Drops and docking drags behave as in every docking area (dockIntoTree);
// the hooks it is made with give it, for instance, a drop tracker or sashes
// without windows (tests). Main thread only.
#include "app/docking/model/DockArea.h"

#include <functional>
#include <vector>

namespace txcore {

class WindowlessDockArea : public DockArea
{
public:
    explicit WindowlessDockArea(int width = 800, int height = 600, DockHooks hooks = {});

    wxWindow* areaWindow() override { return nullptr; }
    DockRect areaClientRect() override { return DockRect{0, 0, width_, height_}; }
    // While layouts are on: the content takes the client rectangle and lays
    // itself out; otherwise the layout stays due.
    void layout() override;
    bool dockComponents(IDragDockSource* source, DockComponent* target, int position) override;

    void resize(int width, int height);
    // Runs the calls queued so far (and those they queue); the number run.
    int runQueuedCalls();
    std::size_t queuedCalls() const { return queue_.size(); }
    // Completed layouts.
    int layoutCount() const { return layoutCount_; }

protected:
    void postLater(std::function<void()> call) override;

private:
    int width_;
    int height_;
    int layoutCount_ = 0;
    std::vector<std::function<void()>> queue_;
};

} // namespace txcore
