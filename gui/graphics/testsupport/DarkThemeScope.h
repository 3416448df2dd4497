#pragma once
// The program's dark theme for one test: the theme mode 1 and the system
// colours the program's dark theme gives (the same entries and values as the
// application's start-up puts in as overrides), told to the colours that
// follow them. Windows made afterwards take the dark colours; at the end of
// the scope the overrides go, the mode before comes back and the colours are
// told again. Needs an attached application state (AppGraphics.h) for the
// mode. Main thread only.
namespace korr::testing {

class DarkThemeScope
{
public:
    DarkThemeScope();
    ~DarkThemeScope();
    DarkThemeScope(const DarkThemeScope&) = delete;
    DarkThemeScope& operator=(const DarkThemeScope&) = delete;

private:
    int previousMode_;
};

} // namespace korr::testing
