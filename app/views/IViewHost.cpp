/*
 * Holds one process-wide host pointer, not owned and null until it is set.
 */
#include "app/views/IViewHost.h"

namespace txcore {

namespace {
IViewHost* installedHost = nullptr;
}

IViewHost* IViewHost::instance()
{
    return installedHost;
}

void IViewHost::setInstance(IViewHost* host)
{
    installedHost = host;
}

} // namespace txcore
