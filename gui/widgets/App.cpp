/*
 * Starts and ends the application object that the rest of the program reaches through one
 * process-wide pointer. The constructor opens the main-thread queue, attaches the graphics state
 * and publishes itself. The destructor undoes this in a fixed order and, when a restart was
 * requested, launches the program again as one of its last steps. In between, GUI events pass
 * through the filter list and become focus, activation and colour signals, while exceptions are
 * sorted into message boxes. The free functions look the instance up on each call, so they must
 * cope with there being none.
 */
#include "gui/widgets/App.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/ModuleVersionInfo.h"
#include "core/runtime/system/RegistryKey.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/Thread.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "platform/folders/KnownFolders.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Launch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <typeinfo>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

namespace korr::gui::wx {

namespace {

std::atomic<App*> gInstance{nullptr};
std::atomic<bool> gRestart{false};
// What the restart runs, taken while the application object still lives
// (its destructor, which starts the program again, runs after the GUI
// library has let go of it). Main thread only.
std::vector<std::string>& pendingRestart()
{
    static std::vector<std::string> arguments;
    return arguments;
}

// Read and write access to the key, as the version record is opened with.
constexpr std::uint32_t kVersionKeyAccess = 0x2001F;

// Fetched anew for each box, so boxes installed or removed between two exceptions take effect at
// once.
ExceptionBoxes currentBoxes()
{
    return ExceptionBoxesHook::get();
}

void hideSplashOfInstance()
{
    if (App* app = App::instance())
        app->hideSplash();
}

void warnBox(const String& title, const String& text)
{
    const ExceptionBoxes boxes = currentBoxes();
    if (boxes.warn) {
        boxes.warn(title, text);
        return;
    }
    hideSplashOfInstance();
    wxMessageDialog dialog(nullptr, text, title, wxOK | wxICON_WARNING | wxCENTRE);
    dialog.ShowModal();
}

// Any result other than the three buttons becomes Other, which handleCurrentException treats like
// Abort.
ExceptionAnswer askBox(const String& title, const String& text)
{
    const ExceptionBoxes boxes = currentBoxes();
    if (boxes.ask)
        return boxes.ask(title, text);
    hideSplashOfInstance();
    // GTK's message dialog has no Abort, Retry and Ignore buttons of its own:
    // the three buttons of a Yes/No/Cancel dialog carry their labels.
    wxMessageDialog dialog(nullptr, text, title, wxYES_NO | wxCANCEL | wxICON_ERROR | wxCENTRE);
    dialog.SetYesNoCancelLabels(translate("Abort"), translate("Retry"), translate("Ignore"));
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return ExceptionAnswer::Abort;
    case wxID_NO:
        return ExceptionAnswer::Retry;
    case wxID_CANCEL:
        return ExceptionAnswer::Ignore;
    default:
        return ExceptionAnswer::Other;
    }
}

[[noreturn]] void abortProcess()
{
    const ExceptionBoxes boxes = currentBoxes();
    // A replacement that returns still falls through to std::abort, because callers rely on
    // control never coming back. Only an exception thrown by the replacement can leave this
    // function another way.
    if (boxes.abortProcess)
        boxes.abortProcess();
    std::abort();
}

// Turns a typeid name into readable text, for example "St13runtime_error" into
// "std::runtime_error". When demangling fails the raw name is used. The buffer comes from malloc,
// so it is copied into the result first and then released with free, which accepts null.
String demangled(const char* name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    String result(status == 0 && text ? text : name);
    std::free(text);
    return result;
}

} // namespace

App::App() : vendorName_(vendorFolderName), appName_(appFolderName)
{
    MainThreadQueue::instance().refillNodes();
    MainThreadQueue::instance().open();
    coreHooks_ = std::make_unique<CoreHooks>();
    // Attaches the address of a member, so the attachment must end before graphics_ is destroyed;
    // the destructor resets it explicitly.
    graphicsAttached_.emplace(&graphics_);
    gInstance.store(this);
    // A virtual call during construction reaches App's own version, not an override in the derived
    // application class, whose part does not exist yet.
    loadRegistryState();
}

App::~App()
{
    // Remembered before the pointer is cleared. If a second App has taken over the pointer since,
    // this one leaves the pointer, the shared queue and a pending restart alone.
    const bool registered = gInstance.load() == this;
    if (registered)
        gInstance.store(nullptr);
    graphicsAttached_.reset();
    // Only asks the worker to stop, so it can wind down while the steps below run; stop() comes
    // later, once the version is saved.
    if (runnableThread_)
        runnableThread_->requestStop();
    AnimTimer::stopShared();
    // Signals queued but not yet emitted are dropped; posts from now on are
    // refused.
    if (registered)
        MainThreadQueue::instance().close();
    // The queue's wake-up handler is core's and outlives the application.
    App::saveRegistryState();
    if (runnableThread_)
        runnableThread_->stop();

    // The exchange consumes the request, so it is acted on once. The launch comes after the
    // version has been written and the worker stopped, so the new process does not start ahead of
    // those steps.
    if (registered && gRestart.exchange(false)) {
        const std::vector<std::string> arguments = std::move(pendingRestart());
        pendingRestart().clear();
        // A failed restart is written to the log: an exception cannot leave
        // the destruction of the application object.
        if (arguments.empty() || !platform::launchDetached(arguments))
            logging::logError("The program could not be started again");
    }
    runnableThread_.reset();
}

App* App::instance()
{
    return gInstance.load();
}

// The version key below the current user's root: Software\KORR\TXv4\version.
String App::versionKeyPath() const
{
    // Without both names the path would point at a different key, so an empty path marks the
    // record as unavailable and openVersionKey returns false.
    if (vendorName_.empty() || appName_.empty())
        return String();
    return String(L"Software\\") + vendorName_ + L"\\" + appName_ + L"\\version";
}

// Changes the key for later reads and writes only. lastRunVersion_ keeps what the constructor
// loaded under the default names until loadRegistryState runs again.
void App::setApplicationNames(const String& vendor, const String& product)
{
    vendorName_ = vendor;
    appName_ = product;
}

// A probe: it goes through regCreateKey and closes the handle straight away. readVersion and
// writeVersion call it first and then open the key themselves.
bool App::openVersionKey() const
{
    const String path = versionKeyPath();
    if (path.empty())
        return false;
    platform::RegKey key = 0;
    if (platform::regCreateKey(platform::HKEY_CURRENT_USER, path.ToStdWstring(), kVersionKeyAccess,
                               key) != 0)
        return false;
    platform::regCloseKey(key);
    return true;
}

String App::readVersion() const
{
    if (!openVersionKey())
        return String();
    // RegistryKey and its queries may throw; here that counts as no recorded version, so a
    // registry problem cannot stop the constructor that calls this.
    try {
        RegistryKey key(registry::HKEY_CURRENT_USER, versionKeyPath(), kVersionKeyAccess);
        bool read = false;
        const RegistryValue value = key.queryValue(L"current", &read);
        if (!read)
            return String();
        // A value that exists but cannot be given as text is reported through this flag and
        // treated like a missing one.
        bool text = false;
        const String version = value.toString(String(), &text);
        return text ? version : String();
    } catch (const std::exception&) {
        return String();
    }
}

void App::writeVersion(const String& text) const
{
    if (!openVersionKey())
        return;
    platform::RegKey key = 0;
    if (platform::regCreateKey(platform::HKEY_CURRENT_USER, versionKeyPath().ToStdWstring(),
                               kVersionKeyAccess, key) != 0)
        return;
    platform::regSetString(key, L"current", text.ToStdWstring());
    platform::regCloseKey(key);
}

// Both versions are taken at start-up, before saveRegistryState replaces the stored one at
// destruction. For the whole run lastRunVersion_ therefore names the earlier run, so the two can
// be compared to detect an update.
void App::loadRegistryState()
{
    currentVersion_ = ModuleVersionInfo().fileVersionText();
    lastRunVersion_ = readVersion();
}

void App::saveRegistryState()
{
    if (currentVersion_.empty() || currentVersion_ == lastRunVersion_)
        return;
    writeVersion(currentVersion_);
}

void App::ExitMainLoop()
{
    mainLoopExiting_ = true;
    wxApp::ExitMainLoop();
}

int App::OnExit()
{
    // Set here as well, since OnExit can be reached without a call to ExitMainLoop.
    mainLoopExiting_ = true;
    exiting.emit();
    return wxApp::OnExit();
}

// Emits the colour signal before the top window's own handler runs, so that handler already sees
// refreshed colours. The static flag stops events dispatched by the signal's receivers from
// emitting it again; those nested events still reach their handlers.
void App::HandleEvent(wxEvtHandler* handler, wxEventFunction function, wxEvent& event) const
{
    static bool checking = false;
    if (!checking) {
        checking = true;
        try {
            if (event.GetEventType() == wxEVT_SYS_COLOUR_CHANGED && handler &&
                handler == GetTopWindow()) {
                systemColoursChanged().emit();
            }
        } catch (...) {
            // Without this reset, one throwing receiver would leave the flag set and the signal
            // would never be emitted again.
            checking = false;
            throw;
        }
        checking = false;
    }
    wxApp::HandleEvent(handler, function, event);
}

bool App::OnExceptionInMainLoop()
{
    throw;
}

int App::FilterEvent(wxEvent& event)
{
    // A filter may add or remove filters: it is called from a copy. An entry
    // that an earlier filter removed is not called any more (its object may
    // be gone with it).
    const std::vector<EventFilterEntry> filters = eventFilters_;
    for (const EventFilterEntry& entry : filters) {
        if (std::find(eventFilters_.begin(), eventFilters_.end(), entry) == eventFilters_.end())
            continue;
        const int result = entry.callback(entry.object, event);
        // The first filter that decides ends the dispatch, so later filters, the focus tracking
        // and appActivated do not see the event.
        if (result != -1)
            return result;
    }
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SET_FOCUS || type == wxEVT_KILL_FOCUS) {
        auto& focus = static_cast<wxFocusEvent&>(event);
        wxWindow* self = wxDynamicCast(event.GetEventObject(), wxWindow);
        // A focus event names the other window in GetWindow: the loser for SET_FOCUS, the gainer
        // for KILL_FOCUS. When focus moves from A to B, both events yield gaining B and losing A,
        // so the second changes nothing and focusChanged is emitted once. Either window may be
        // null.
        wxWindow* gaining = type == wxEVT_SET_FOCUS ? self : focus.GetWindow();
        wxWindow* losing = type == wxEVT_SET_FOCUS ? focus.GetWindow() : self;
        if (gaining != focusWindow_ || losing != lostFocusWindow_) {
            focusWindow_ = gaining;
            lostFocusWindow_ = losing;
            focusChanged.emit(lostFocusWindow_, focusWindow_);
        }
    } else if (type == wxEVT_ACTIVATE_APP) {
        appActivated.emit(static_cast<wxActivateEvent&>(event).GetActive());
    }
    return -1;
}

void App::emitQueuedSignals()
{
    MainThreadQueue::instance().emitQueuedSignals();
}

void EventFilterEntry::bind(void* newObject, Callback newCallback)
{
    // Must come before the new pair is stored: removal compares object and callback, so the old
    // entry could no longer be found afterwards.
    unbind();
    object = newObject;
    callback = newCallback;
}

void EventFilterEntry::unbind()
{
    if (App* app = App::instance())
        app->removeEventFilter(*this);
    registered = false;
}

void App::addEventFilter(const EventFilterEntry& entry)
{
    removeEventFilter(entry);
    // Inserted at the front, so the filter added last is asked first. Adding an entry again moves
    // it to the front instead of having it called twice.
    eventFilters_.insert(eventFilters_.begin(), entry);
}

bool App::removeEventFilter(const EventFilterEntry& entry)
{
    const auto end = std::remove(eventFilters_.begin(), eventFilters_.end(), entry);
    const bool removed = end != eventFilters_.end();
    eventFilters_.erase(end, eventFilters_.end());
    return removed;
}

RunnableThread& App::runnableThread()
{
    // The null check is not locked, which is why calls must stay on the main thread.
    if (!runnableThread_) {
        runnableThread_ = std::make_unique<RunnableThread>();
        runnableThread_->start();
    }
    return *runnableThread_;
}

ISettings& appSettings()
{
    App* app = App::instance();
    if (!app)
        throw InternalException("App pointer invalid");
    return app->settings();
}

// An absent key falls back to an empty text Variant. Without an instance, appSettings throws
// before the key is looked up.
String appSettingText(const String& key)
{
    return appSettings().value(key, Variant(String())).toString();
}

wxWindow* topLevelWindowOf(wxWindow* start)
{
    for (wxWindow* w = start; w; w = w->GetParent())
        if (w->IsTopLevel())
            return w;
    return nullptr;
}

wxWindow* focusedTopLevelWindow()
{
    wxWindow* start = wxWindow::FindFocus();
    // Nothing has the keyboard focus, for instance while another program is active, so the
    // application's top window stands in.
    if (!start && wxTheApp)
        start = wxTheApp->GetTopWindow();
    return topLevelWindowOf(start);
}

ResourceRegistry& appResources()
{
    App* app = App::instance();
    if (!app)
        throw InternalException("App pointer invalid");
    return app->images();
}

long darkSafeBorder(long style)
{
    if (themeMode() == 0)
        return style;
    const long border = style & wxBORDER_MASK;
    // Replaces the border bits only: wxBORDER_THEME | wxTAB_TRAVERSAL becomes wxBORDER_SIMPLE |
    // wxTAB_TRAVERSAL. An explicit choice such as wxBORDER_NONE is kept.
    if (border == wxBORDER_THEME || border == wxBORDER_DEFAULT)
        return (style & ~long(wxBORDER_MASK)) | wxBORDER_SIMPLE;
    return style;
}

long darkSafeThemeBorder(long style)
{
    if (themeMode() == 0)
        return style;
    if ((style & wxBORDER_MASK) == wxBORDER_THEME)
        return (style & ~long(wxBORDER_MASK)) | wxBORDER_SIMPLE;
    return style;
}

void applyThemeToWindowClasses() {}

void restartApplication()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // Collected before the window closes, while the application object and its argument list are
    // certainly there.
    std::vector<std::string> arguments = restartArguments();
    // A window may veto the close; then nothing is recorded and the program goes on. Without a top
    // window the restart is recorded directly.
    if (top && !top->Close(false))
        return;
    pendingRestart() = std::move(arguments);
    gRestart.store(true);
}

bool restartRequested()
{
    return gRestart.load();
}

std::vector<std::string> restartArguments()
{
    std::vector<std::string> arguments;
    const std::string program = platform::executablePath();
    // An empty result means that no restart is possible; the destructor then logs an error instead
    // of launching.
    if (program.empty() || !wxTheApp)
        return arguments;
    arguments.push_back(program);
    // Starts at 1 because argv[0] is the program name, already replaced by the full executable
    // path.
    for (int i = 1; i < wxTheApp->argc; ++i)
        arguments.push_back(wxTheApp->argv[i].ToStdString(wxConvUTF8));
    return arguments;
}

void stopRunnableThread()
{
    App* app = App::instance();
    // Reads the member directly, since runnableThread() would create and start a worker just to
    // stop it.
    if (app && app->runnableThread_)
        app->runnableThread_->requestStop();
}

Signal0& systemColoursChanged()
{
    static Signal0 signal;
    // The System colour group first, so that the other receivers read the
    // new colours.
    static const bool connected = (connectSystemColourChanges(signal), true);
    (void)connected;
    return signal;
}

String unhandledExceptionText(const String& message, const String& typeName)
{
    // The template is translated before the values go in, so the lookup text stays the same for
    // every exception.
    return translate(String("An exception occurred:\r\n%1\r\n\r\nType:\r\n%2\r\n\r\n"
                            "Press \"Abort\" to terminate the program,\r\n\"Retry\" to exit the "
                            "program normally and \"Ignore\" to try to continue."))
        .arg(message)
        .arg(typeName);
}

void handleCurrentException()
{
    try {
        // Rethrows the current exception so the handlers below can sort it by type; with none
        // being handled, this calls std::terminate. The order matters: std::bad_alloc is a
        // std::exception and would otherwise end in the question box.
        throw;
    } catch (const NonFatalException& e) {
        warnBox(translate("Error"), String(e.what()));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        const String text = unhandledExceptionText(String(e.what()), demangled(typeid(e).name()));
        switch (askBox(translate("Unhandled exception"), text)) {
        case ExceptionAnswer::Abort:
            // No break is needed, as abortProcess does not return.
            abortProcess();
        case ExceptionAnswer::Retry:
            if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
                top->Destroy();
            break;
        case ExceptionAnswer::Ignore:
            break;
        case ExceptionAnswer::Other:
            abortProcess();
        }
    }
}

} // namespace korr::gui::wx
