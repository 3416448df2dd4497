#pragma once
// txcore::CommandId: the typed id of one command of the main frame's command
// table. The constants are generated into CommandIds.h (cmd::exit,
// cmd::context::rename, ...); code names a command through them, so a
// mistyped name fails the build instead of a menu or a binding at run time.
// Each carries its id text ("actions/exit": what scripts, settings files and
// action schemes see) and its row in the table.
#include <cstddef>
#include <string_view>

namespace txcore {

struct CommandId
{
    const char* text;
    std::size_t row;

    constexpr std::string_view id() const { return text; }
    friend constexpr bool operator==(const CommandId& a, const CommandId& b)
    {
        return a.row == b.row;
    }
};

} // namespace txcore
