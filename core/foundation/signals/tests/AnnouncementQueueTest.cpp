// The queue of announcements raised while observers are told: delivered in
// the order raised, those queued during a delivery by the same delivery,
// and a delivery started inside one leaves the work to the running one.
#include "core/foundation/signals/AnnouncementQueue.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korr::gui::wx;

namespace {

TEST(AnnouncementQueue, DeliversInOrderWhatIsQueuedBeforeAndDuringTheDelivery)
{
    std::vector<std::string> told;
    queueAnnouncement([&] {
        told.push_back("first");
        queueAnnouncement([&] { told.push_back("queued by first"); });
        // Nested: returns at once, the running delivery goes on.
        deliverQueuedAnnouncements();
        told.push_back("first done");
    });
    queueAnnouncement([&] { told.push_back("second"); });
    queueAnnouncement({}); // nothing to queue
    EXPECT_EQ(queuedAnnouncementCount(), 2u);

    deliverQueuedAnnouncements();
    EXPECT_EQ(told, (std::vector<std::string>{"first", "first done", "second", "queued by first"}));
    EXPECT_EQ(queuedAnnouncementCount(), 0u);
    deliverQueuedAnnouncements();
    EXPECT_EQ(told.size(), 4u);
}

TEST(AnnouncementQueue, AFailingAnnouncementLeavesTheRestForTheNextDelivery)
{
    int later = 0;
    queueAnnouncement([] { throw std::runtime_error("observer failed"); });
    queueAnnouncement([&] { ++later; });
    EXPECT_THROW(deliverQueuedAnnouncements(), std::runtime_error);
    EXPECT_EQ(later, 0);
    deliverQueuedAnnouncements();
    EXPECT_EQ(later, 1);
}

} // namespace
