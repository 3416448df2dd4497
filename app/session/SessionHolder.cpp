#include "app/session/SessionHolder.h"

#include "app/session/Session.h"

#include <utility>

namespace txcore {

SessionHolder::~SessionHolder() = default;

void SessionHolder::replace(std::shared_ptr<Session> next)
{
    // Held here until the signal is done, also when a slot throws.
    std::shared_ptr<Session> previous = std::exchange(current_, std::move(next));
    sessionChanged(current_.get());
}

void SessionHolder::release()
{
    current_.reset();
}

} // namespace txcore
