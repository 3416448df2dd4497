/*
 * Drives the event loop in rounds, a fixed number of them or until a condition holds or the time
 * runs out. Every wait goes through settleRound; settleSteady puts a counter around its condition
 * and hands it to settleUntil.
 */
#include "gui/graphics/testsupport/Settle.h"

#include "platform/dynlib/DynamicLibrary.h"

#include <wx/app.h>
#include <wx/window.h>

namespace korr::testing {

namespace {

// GTK and GDK, reached through the symbols the GUI library loaded.
template <class F>
F gtkFunction(const char* name)
{
    return reinterpret_cast<F>(platform::processSymbol(name));
}

} // namespace

void syncDisplay()
{
    using DisplayGetDefault = void* (*)();
    using DisplaySync = void (*)(void*);
    // Looked up once, on the first call; a null result is kept as well.
    static const auto getDefault = gtkFunction<DisplayGetDefault>("gdk_display_get_default");
    static const auto sync = gtkFunction<DisplaySync>("gdk_display_sync");
    if (getDefault && sync)
        if (void* display = getDefault())
            sync(display);
}

void settleRound(Round round)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return;
    syncDisplay();
    // With true, a yield within a yield returns quietly instead of raising an assertion.
    app->Yield(true);
    if (round == Round::Yield)
        return;
    app->ProcessPendingEvents();
    if (round == Round::YieldPendingIdle)
        app->ProcessIdle();
}

void settle(int rounds, Round round)
{
    for (int i = 0; i < rounds; ++i)
        settleRound(round);
}

bool settleUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound,
                 Round round)
{
    return pumpUntil(
        [&] {
            settleRound(round);
            return condition();
        },
        bound);
}

bool settleSteady(const std::function<bool()>& settled, int steady,
                  std::chrono::milliseconds bound, Round round)
{
    int held = 0;
    return settleUntil(
        [&] {
            // One failed check starts the count again: with steady at 3, the results yes, yes, no,
            // yes, yes, yes succeed at the sixth round.
            held = settled() ? held + 1 : 0;
            return held >= steady;
        },
        bound, round);
}

bool allocatedAsLaidOut(wxWindow* window)
{
    using AllocatedHeight = int (*)(void*);
    static const auto height = gtkFunction<AllocatedHeight>("gtk_widget_get_allocated_height");
    return !height || height(window->GetHandle()) == window->GetSize().y;
}

} // namespace korr::testing
