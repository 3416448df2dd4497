#pragma once
// txcore::SessionHolder: the one session the main frame holds at a time, and
// its replacement. replace() makes the new session the current one, emits
// sessionChanged with it and only then lets the old session go, so that the
// views that learn of the change through the signal still find the old
// session alive while they leave it (their guarded pointers to it, the
// models they release). The old session is destroyed at the end of
// replace() unless someone else still shares it.
//
// The frame keeps one holder; its views' host answers sessionChanged with
// the holder's signal. Errors: what a slot throws passes on; the new session
// is current by then and the old one is released on the way out. Main
// thread only.
#include "core/foundation/signals/Signal.h"

#include <memory>

namespace txcore {

class IViewSession;
class Session;

class SessionHolder
{
public:
    SessionHolder() = default;
    // Releases the session it holds; emits nothing.
    ~SessionHolder();
    SessionHolder(const SessionHolder&) = delete;
    SessionHolder& operator=(const SessionHolder&) = delete;

    Session* current() const { return current_.get(); }
    const std::shared_ptr<Session>& shared() const { return current_; }

    // `next` becomes current (null: none), sessionChanged(next) is emitted,
    // then the previous session is released.
    void replace(std::shared_ptr<Session> next);
    // Releases the session without a signal (the frame's tear-down).
    void release();

    korr::Signal<IViewSession*> sessionChanged;

private:
    std::shared_ptr<Session> current_;
};

} // namespace txcore
