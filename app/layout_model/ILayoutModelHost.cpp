/*
 * Keeps one process-wide host pointer, null until set; it is not owned or locked.
 */
#include "app/layout_model/ILayoutModelHost.h"

namespace txcore {

namespace {
ILayoutModelHost* installedHost = nullptr;
}

ILayoutModelHost* ILayoutModelHost::instance()
{
    return installedHost;
}

void ILayoutModelHost::setInstance(ILayoutModelHost* host)
{
    installedHost = host;
}

} // namespace txcore
