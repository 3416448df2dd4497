#pragma once
// The edit and navigation commands that go to the current view: cut, copy,
// paste, delete, the selections, the previous and next object and the
// graph/grid switch (runViewEditCommand on the view the finder gives; the
// handled flag is its answer). The object steps follow the snapshot's
// "can step objects", the switch its "can switch graph/grid".
#include "app/frame/CommandRegistry.h"
#include "app/views/ViewCommands.h"

#include <functional>

namespace txcore {

class CommandStateSnapshot;

struct ViewEditCommandHost
{
    // Where the commands find their view.
    CurrentViewFinder viewFinder;
    // Whether a work page is open.
    std::function<bool()> workPageOpen;
    // The snapshot the enabled states follow (null: no rules).
    const CommandStateSnapshot* state = nullptr;
};

void registerViewEditCommands(CommandRegistry& commands, const ViewEditCommandHost& host);

} // namespace txcore
