#include "app/docking/model/WindowlessDockArea.h"

#include <utility>

namespace txcore {

WindowlessDockArea::WindowlessDockArea(int width, int height, DockHooks hooks)
    : DockArea(0, std::move(hooks)), width_(width), height_(height)
{}

void WindowlessDockArea::layout()
{
    DockArea::layout();
    if (!layoutEnabled())
        return;
    // The content's announcements may let go of the area.
    const DockComponentPtr keep = refCount() > 0 ? DockComponentPtr(this) : DockComponentPtr();
    if (DockComponentPtr content = DockComponentPtr(this->content())) {
        content->setRect(0, 0, width_, height_, DockLayoutMode::Layout);
        content->layout();
    }
    setLayoutDirty(false);
    ++layoutCount_;
}

bool WindowlessDockArea::dockComponents(IDragDockSource* source, DockComponent* target,
                                        int position)
{
    return dockIntoTree(source, target, position);
}

void WindowlessDockArea::resize(int width, int height)
{
    width_ = width;
    height_ = height;
    requestLayout();
}

int WindowlessDockArea::runQueuedCalls()
{
    int count = 0;
    // A call may let go of the area's last owner (a counted area only).
    const DockComponentPtr keep = refCount() > 0 ? DockComponentPtr(this) : DockComponentPtr();
    // Calls may queue further calls: take the queue as it stands each round.
    while (!queue_.empty()) {
        std::vector<std::function<void()>> calls = std::move(queue_);
        queue_.clear();
        for (std::function<void()>& call : calls) {
            call();
            ++count;
        }
    }
    return count;
}

void WindowlessDockArea::postLater(std::function<void()> call)
{
    queue_.push_back(std::move(call));
}

} // namespace txcore
