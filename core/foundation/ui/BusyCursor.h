#pragma once
// The busy cursor around work that makes the user wait on the main thread
// (reading a folder, say), for core code that does not link the GUI library.
//
// The GUI toolkit installs the two functions that show and hide the cursor.
// Scopes nest: the cursor stays busy until the outermost one ends. Without an
// installed implementation a scope does nothing.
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
    // Installs the implementation and returns the previous one (empty at
    // first). Install it while no scope is open.
    static Functions install(Functions functions);

private:
    // The end function of the implementation that began this scope, so a
    // change of implementation never unbalances the cursor.
    std::function<void()> end_;
};

} // namespace korr::ui
