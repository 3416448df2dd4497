/*
 * Keeps one first-in, first-out queue of callbacks for the process and runs it until it is empty,
 * including callbacks added during the run.
 */
#include "core/foundation/signals/AnnouncementQueue.h"

#include <deque>
#include <utility>

namespace korr::gui::wx {

namespace {

struct Queue
{
    std::deque<std::function<void()>> pending;
    bool delivering = false;
};

Queue& queue()
{
    static Queue instance;
    return instance;
}

} // namespace

void queueAnnouncement(std::function<void()> announcement)
{
    if (announcement)
        queue().pending.push_back(std::move(announcement));
}

void deliverQueuedAnnouncements()
{
    Queue& q = queue();
    if (q.delivering)
        return;
    q.delivering = true;
    // Clears the flag even when an announcement throws; otherwise every later delivery would
    // return at once.
    struct Reset
    {
        Queue& q;
        ~Reset() { q.delivering = false; }
    } reset{q};
    while (!q.pending.empty()) {
        // Taken off the queue before it runs, so an announcement that throws is not repeated.
        std::function<void()> next = std::move(q.pending.front());
        q.pending.pop_front();
        next();
    }
}

std::size_t queuedAnnouncementCount()
{
    return queue().pending.size();
}

} // namespace korr::gui::wx
