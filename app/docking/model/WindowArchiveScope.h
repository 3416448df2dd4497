#pragma once
// WindowArchiveScope: makes a window the parent under which the window
// references of an archive create or find their windows, for the scope's
// lifetime. Scopes nest on the archive's context stack; the innermost one
// counts. Window entries are tagged, so sessions on the same stack are not
// mistaken for windows, nor windows for sessions.
//
// Main thread only.
class wxWindow;

namespace korr {
class Archive;
}

namespace txcore {

class WindowArchiveScope
{
public:
    WindowArchiveScope(korr::Archive& archive, wxWindow* window);
    // Pops its entry when it is still the innermost one of the stack.
    ~WindowArchiveScope();
    WindowArchiveScope(const WindowArchiveScope&) = delete;
    WindowArchiveScope& operator=(const WindowArchiveScope&) = delete;

    // The innermost window of the archive's context stack, or null.
    static wxWindow* current(const korr::Archive& archive);

private:
    korr::Archive& archive_;
    wxWindow* window_;
};

} // namespace txcore
