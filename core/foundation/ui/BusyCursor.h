#pragma once
// The busy cursor around work that makes the user wait on the main thread
// (reading a folder, say), for core code that does not link the GUI library.
//
// The GUI toolkit installs the two functions that show and hide the cursor
// (a guard of BusyCursorHook). Scopes nest: the cursor stays busy until the
// outermost one ends. Without an installed implementation a scope does
// nothing.
#include "platform/hooks/GlobalHook.h"

#include <functional>

namespace korr::ui {

class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    struct Functions
    {
        std::function<void()> begin;
        std::function<void()> end;
    };

private:
    // The end function of the implementation that began this scope, so a
    // change of implementation never unbalances the cursor.
    std::function<void()> end_;
};

// The implementation while a guard holds it; install it while no scope is
// open.
struct BusyCursorTag;
using BusyCursorHook = GlobalHook<BusyCursorTag, BusyCursor::Functions>;

} // namespace korr::ui
