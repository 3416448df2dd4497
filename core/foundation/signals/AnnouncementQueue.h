#pragma once
// Announcements that wait until the observers being told have been told.
//
// An object that tells its observers of a change, and is asked to announce
// another change while it does so, queues the second announcement instead
// of starting a nested one; when its outermost announcement has ended it
// delivers the queue. The queue is the process's one, so announcements of
// different objects keep the order in which they were raised.
//
//   void Layers::announce(const Event& event)
//   {
//       if (notifying_) {
//           queueAnnouncement([self = GuardedPtr<Layers>(this), event] {
//               if (Layers* layers = self.get())
//                   layers->announce(event);
//           });
//           return;
//       }
//       ... tell the observers ...
//       deliverQueuedAnnouncements();
//   }
//
// Delivery runs the queued announcements in order, those queued meanwhile
// included; a delivery started while one runs returns at once (the running
// one reaches what was queued). The queue belongs to the main thread.
#include <cstddef>
#include <functional>

namespace korr::gui::wx {

void queueAnnouncement(std::function<void()> announcement);
void deliverQueuedAnnouncements();
// Announcements queued and not yet delivered.
std::size_t queuedAnnouncementCount();

} // namespace korr::gui::wx
