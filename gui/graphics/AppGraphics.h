#pragma once
// What the application object keeps for the drawing code below it: the theme
// mode and the image collection. The application object owns one and
// attaches it while it lives (a guard of AppGraphicsHook); the functions here
// read it.
//
// Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/resources/ResourceRegistry.h"

namespace korr::gui::wx {

struct AppGraphics
{
    // 0 light, 1 dark.
    int themeMode = 0;
    // The compiled-in images and documents by kind and name.
    ResourceRegistry images;
};

// The application's state (not owned) while a guard attaches it; a guard of
// null detaches it for its life.
struct AppGraphicsTag;
using AppGraphicsHook = korr::GlobalHook<AppGraphicsTag, AppGraphics*>;
// The attached state, or null.
AppGraphics* appGraphics();

// The theme mode; 0 without an application.
int themeMode();
// Stores the mode when an application is attached.
void setThemeMode(int mode);
// True when an application is attached and its theme mode is 1.
bool isDarkTheme();
// True when an application is attached and its theme mode is not 0: any
// theme other than the native look, the dark one included. Controls that
// draw themselves in a theme test this one, not isDarkTheme.
bool isCustomTheme();

// The collection the image lookups read: the application's. Without an
// application object attached it throws korr::InternalException "App pointer
// invalid" (tests attach a state of their own).
const ResourceRegistry& imageCollection();

// Draws without an application object (tests, tools): attaches a state of
// its own, its images filled from the program's compiled-in table, while it
// lives, and puts back the one attached before.
class ProgramGraphicsScope
{
public:
    ProgramGraphicsScope();
    ~ProgramGraphicsScope();
    ProgramGraphicsScope(const ProgramGraphicsScope&) = delete;
    ProgramGraphicsScope& operator=(const ProgramGraphicsScope&) = delete;

    AppGraphics& graphics() { return graphics_; }

private:
    AppGraphics graphics_;
    AppGraphicsHook::Scope attached_;
};

} // namespace korr::gui::wx
