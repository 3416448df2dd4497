/*
 * Keeps one process-wide host pointer that starts null; setting it hands back the previous one, so
 * a caller can restore it.
 */
#include "app/mediator/windows/IEcuWindowHost.h"

namespace txcore {

namespace {

IEcuWindowHost* installedHost = nullptr;

} // namespace

IEcuWindowHost* ecuWindowHost()
{
    return installedHost;
}

IEcuWindowHost* setEcuWindowHost(IEcuWindowHost* host)
{
    IEcuWindowHost* previous = installedHost;
    installedHost = host;
    return previous;
}

} // namespace txcore
