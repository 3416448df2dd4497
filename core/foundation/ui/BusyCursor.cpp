#include "core/foundation/ui/BusyCursor.h"

#include <utility>

namespace korr::ui {
namespace {

BusyCursor::Functions& installed()
{
    static BusyCursor::Functions functions;
    return functions;
}

} // namespace

BusyCursor::BusyCursor()
{
    const Functions& functions = installed();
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
    return std::exchange(installed(), std::move(functions));
}

} // namespace korr::ui
