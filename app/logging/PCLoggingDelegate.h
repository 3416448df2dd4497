#pragma once
// What a PC logging front end hears of its recording: onStarting inside
// PCLoggingHandler::start, on its caller; onStarted when the worker began and
// onStopped when it ended, both on the main thread. An empty error means the
// log stopped normally.
#include "core/foundation/base/String.h"

namespace txcore {

class PCLoggingDelegate
{
public:
    virtual ~PCLoggingDelegate() = default;
    virtual void onStarting() = 0;
    virtual void onStarted() = 0;
    virtual void onStopped(const korr::String& error) = 0;
};

} // namespace txcore
