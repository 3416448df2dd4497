#pragma once
// korr::gui::wx::App: the toolkit's application class. The program's
// application object derives from it, and there is one per process. It owns
// what windows and worker threads rely on: the main-thread signal queue (core's
// MainThreadQueue, woken through the GUI library's event loop), the
// application-wide event filters, the tracking of keyboard focus and
// activation as signals, the handling of exceptions that reach the main loop,
// the version that last ran (kept in the registry), the theme mode, the
// compiled-in images, a worker thread for small background jobs and the
// restart of the program.
//
// A process-wide pointer names the live instance: set at the end of the
// construction, cleared first thing in the destruction. The free functions
// below read it.
#include "core/foundation/base/String.h"
#include "core/foundation/resources/ResourceRegistry.h"
#include "core/foundation/signals/Signal.h"
#include "gui/graphics/AppGraphics.h"
#include "platform/hooks/GlobalHook.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <wx/app.h>

namespace korr {
class ISettings;
class RunnableThread;
} // namespace korr

namespace korr::gui::wx {

class CoreHooks;

// An application-wide event filter: an object and a function that is given
// the object and the event. It returns -1 to let the event go on, or the
// result the GUI library is to take for the event (0 or 1) instead.
struct EventFilterEntry
{
    using Callback = int (*)(void* object, wxEvent& event);

    void* object = nullptr;
    Callback callback = nullptr;
    // Set by an owner that added the entry to the application's list; bind
    // and unbind clear it.
    bool registered = false;

    // The entry of a member function `int T::method(wxEvent&)` of `object`.
    template <class T, int (T::*Method)(wxEvent&)>
    static EventFilterEntry member(T* object)
    {
        return {object,
                [](void* o, wxEvent& event) { return (static_cast<T*>(o)->*Method)(event); }};
    }

    // Takes the entry's present (object, callback) out of the application's
    // list and holds the new pair, not registered; the owner then adds it.
    void bind(void* newObject, Callback newCallback);
    // Takes the entry out of the application's list (also an owner whose
    // construction failed half way calls it).
    void unbind();

    // The pair (object, callback) names the entry.
    bool operator==(const EventFilterEntry& other) const
    {
        return object == other.object && callback == other.callback;
    }
};

class App : public wxApp
{
public:
    App();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The live instance, or null.
    static App* instance();

    // Emitted by OnExit before the GUI library's exit processing.
    Signal0 exiting;
    // (window that lost the focus, window that has it) whenever either changes.
    Signal<wxWindow*, wxWindow*> focusChanged;
    // The application was activated (true) or deactivated (false).
    Signal<bool> appActivated;

    // The application closes its splash window; message boxes call this
    // before they show.
    virtual void hideSplash() {}
    virtual ISettings& settings() = 0;
    // The help index file's path, empty when there is none.
    virtual String helpIndexPath() const = 0;
    virtual void checkForUpdatesAtStartup() {}
    virtual void checkForUpdates() {}
    virtual void checkForUpdatesTest() {}
    // Reads the running version and the version that ran last (value
    // "current" of Software\<vendor>\<product>\version).
    virtual void loadRegistryState();
    // Writes the running version there when it is non-empty and differs from
    // the one read.
    virtual void saveRegistryState();

    // The version record's key; available only when both names are
    // non-empty ("KORR" and "TXv4" unless set otherwise). Registry failures
    // are caught: the key is then unavailable, a read gives the empty text
    // and a write is dropped.
    void setApplicationNames(const String& vendor, const String& product);
    bool openVersionKey() const;
    String readVersion() const;
    void writeVersion(const String& text) const;

    int OnExit() override;
    void ExitMainLoop() override;
    // From the request to end the main loop (or OnExit) on.
    bool mainLoopExiting() const { return mainLoopExiting_; }
    void HandleEvent(wxEvtHandler* handler, wxEventFunction function,
                     wxEvent& event) const override;
    bool OnExceptionInMainLoop() override;
    int FilterEvent(wxEvent& event) override;

    // Main thread: emits the signals queued for the main thread.
    void emitQueuedSignals();

    // Removes every equal entry, then puts the entry first. While an event
    // is dispatched, an entry removed by an earlier filter is skipped.
    void addEventFilter(const EventFilterEntry& entry);
    // Removes every equal entry; true when there was one.
    bool removeEventFilter(const EventFilterEntry& entry);

    // The worker for small background jobs, created and started on first use.
    // Main thread only.
    RunnableThread& runnableThread();
    bool hasRunnableThread() const { return runnableThread_ != nullptr; }

    wxWindow* focusWindow() const { return focusWindow_; }
    wxWindow* lostFocusWindow() const { return lostFocusWindow_; }
    // The version that ran last, as read at construction; never changes.
    const String& lastRunVersion() const { return lastRunVersion_; }
    // The running program's version, "major.minor.micro.build", or empty.
    const String& currentVersion() const { return currentVersion_; }

    // 0 light, 1 dark. The drawing code below reads it through
    // gui/graphics (themeMode, isDarkTheme) while this application lives.
    int themeMode() const { return graphics_.themeMode; }
    void setThemeMode(int mode) { graphics_.themeMode = mode; }

    // The compiled-in images and documents, filled at start-up; the image
    // lookups of gui/graphics read them while this application lives.
    ResourceRegistry& images() { return graphics_.images; }

    // OnExceptionInMainLoop rethrows while this is set (from construction).
    bool rethrowExceptions = true;

private:
    friend void stopRunnableThread();

    std::vector<EventFilterEntry> eventFilters_;
    wxWindow* focusWindow_ = nullptr;
    wxWindow* lostFocusWindow_ = nullptr;
    String versionKeyPath() const;

    String vendorName_;
    String appName_;
    String lastRunVersion_;
    String currentVersion_;
    bool mainLoopExiting_ = false;
    std::unique_ptr<CoreHooks> coreHooks_;
    AppGraphics graphics_;
    std::optional<AppGraphicsHook::Scope> graphicsAttached_;
    std::unique_ptr<RunnableThread> runnableThread_;
};

// The settings of the live instance; InternalException "App pointer invalid"
// when there is none.
ISettings& appSettings();
// The text of one setting of the live instance ("LinkToControllerDialog/
// lastDevice"); empty when it is absent. InternalException "App pointer
// invalid" without an instance.
String appSettingText(const String& key);

// The top-level window of the keyboard focus: from the focused window, else
// the application's top window, up the parent chain to the first top-level
// window (the start included); null when there is none.
wxWindow* focusedTopLevelWindow();
// The same walk from a given window.
wxWindow* topLevelWindowOf(wxWindow* start);

// The resource index of the live instance: its compiled-in images and
// documents by kind ("png", ...) and name, each name's variants ordered by
// size. Icon lookups reach it without holding the application object. Before
// the instance is made and after it is gone: InternalException "App pointer
// invalid" (never a null access).
ResourceRegistry& appResources();

// Border styles for window creation. With a theme mode other than light the
// first makes the theme border and an unset border simple; the second only
// the theme border. Only the border bits change.
long darkSafeBorder(long style);
long darkSafeThemeBorder(long style);

// Window classes and their background brushes have no form in the GUI
// library on GTK, where windows erase with the colour they are given: this
// does nothing.
void applyThemeToWindowClasses();

// Asks the top window to close (not forced); when it closed, the program
// starts again once the application object is destroyed.
void restartApplication();
bool restartRequested();
// What the program starts again with: its own executable and the arguments
// it was started with, as a vector (never a command line).
std::vector<std::string> restartArguments();

// Stops the live instance's worker thread without waiting for it.
void stopRunnableThread();

// Emitted when the top window handles a change of the system colours.
Signal0& systemColoursChanged();

// To be called inside a catch block: sorts the exception being handled.
// NonFatalException: a warning box "Error" with its text, then execution goes
// on. std::bad_alloc and anything that is not a std::exception: rethrown.
// Any other std::exception: an error box "Unhandled exception" with Abort,
// Retry and Ignore. Abort ends the process at once, Retry destroys the top
// window (ending the main loop normally), Ignore goes on.
void handleCurrentException();

// The unhandled-exception text for an exception's message and type name.
String unhandledExceptionText(const String& message, const String& typeName);

// The message boxes handleCurrentException shows, as a seam for tests.
enum class ExceptionAnswer
{
    Abort,
    Retry,
    Ignore,
    Other,
};
struct ExceptionBoxes
{
    // A warning box with OK.
    std::function<void(const String& title, const String& text)> warn;
    // An error box with Abort, Retry and Ignore.
    std::function<ExceptionAnswer(const String& title, const String& text)> ask;
    // Ends the process at once.
    std::function<void()> abortProcess;
};
// The boxes while a guard installs them (empty members: the GUI library's
// message dialogs and std::abort).
struct ExceptionBoxesTag;
using ExceptionBoxesHook = korr::GlobalHook<ExceptionBoxesTag, ExceptionBoxes>;

} // namespace korr::gui::wx
