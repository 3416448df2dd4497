#include "app/session/SessionHolder.h"

#include "app/session/testsupport/SessionFixture.h"
#include "app/views/IViewSession.h"

#include <stdexcept>
#include <vector>

namespace sessiontest {
namespace {

// What a view sees when the frame replaces its session: the new session is
// current and announced while the old one still lives; it goes afterwards.
TEST_F(SessionTest, SessionChangedComesBeforeTheOldSessionGoes)
{
    txcore::SessionHolder holder;
    holder.replace(makeSession());
    korr::GuardedPtr<txcore::Session> old(holder.current());
    ASSERT_NE(old.get(), nullptr);

    std::shared_ptr<txcore::Session> next = makeSession();
    txcore::Session* expected = next.get();
    struct Seen
    {
        txcore::IViewSession* announced;
        txcore::Session* current;
        bool oldAlive;
    };
    std::vector<Seen> seen;
    holder.sessionChanged.connect([&](txcore::IViewSession* session) {
        seen.push_back({session, holder.current(), old.get() != nullptr});
    });
    holder.replace(std::move(next));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].announced, expected);
    EXPECT_EQ(seen[0].current, expected);
    EXPECT_TRUE(seen[0].oldAlive);
    EXPECT_EQ(old.get(), nullptr);

    // A view that shares the outgoing session keeps it alive.
    std::shared_ptr<txcore::Session> kept = holder.shared();
    korr::GuardedPtr<txcore::Session> second(kept.get());
    holder.replace(nullptr);
    EXPECT_EQ(seen.back().announced, nullptr);
    EXPECT_NE(second.get(), nullptr);
    kept.reset();
    EXPECT_EQ(second.get(), nullptr);
}

// A slot that throws leaves the new session current and the old one gone.
TEST_F(SessionTest, ASlotThatThrowsStillReleasesTheOldSession)
{
    txcore::SessionHolder holder;
    holder.replace(makeSession());
    korr::GuardedPtr<txcore::Session> old(holder.current());
    holder.sessionChanged.connect([](txcore::IViewSession*) { throw std::runtime_error("view"); });
    std::shared_ptr<txcore::Session> next = makeSession();
    txcore::Session* expected = next.get();
    EXPECT_THROW(holder.replace(std::move(next)), std::runtime_error);
    EXPECT_EQ(holder.current(), expected);
    EXPECT_EQ(old.get(), nullptr);

    holder.release();
    EXPECT_EQ(holder.current(), nullptr);
}

} // namespace
} // namespace sessiontest
