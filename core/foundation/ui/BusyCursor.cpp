#include "core/foundation/ui/BusyCursor.h"

#include <utility>

namespace korr::ui {
namespace {

BusyCursor::Functions& installedBusyCursor()
{
    static BusyCursor::Functions functions;
    return functions;
}

} // namespace

BusyCursor::BusyCursor()
{
    const Functions& functions = installedBusyCursor();
    if (functions.begin && functions.end) {
        functions.begin();
        end_ = functions.end;
    }
}

BusyCursor::~BusyCursor()
{
    if (end_)
        end_();
}

BusyCursor::Functions BusyCursor::install(Functions functions)
{
    return std::exchange(installedBusyCursor(), std::move(functions));
}

} // namespace korr::ui
