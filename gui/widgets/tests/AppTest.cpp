/*
 * Exercises the application object and the free functions that depend on it: the stored version,
 * settings, event filters, focus tracking, theme borders, exception handling and shutdown.
 * AppFixture gives each of its tests a registry in a temporary folder, and makeApp builds an
 * application beside the test program's own. A new application reports the version stored before
 * it; its destruction writes the running version if that differs and closes the main-thread queue.
 * Tests therefore put the application in an inner block when they check what its destruction
 * leaves behind, and the fixture opens the queue again. The remaining tests use the test program's
 * own application through wxTheApp.
 */
#include "gui/widgets/App.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/system/ModuleVersionInfo.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/threads/Thread.h"
#include "gui/graphics/testsupport/GuiTestSupport.h"
#include "platform/registry/Registry.h"
#include "testing/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

using namespace korr;
using namespace korr::gui::wx;

namespace {

// Settings that hold nothing: a write is refused and a read hands back the caller's default, so
// the result of a lookup shows the default that was passed.
class NoSettings : public ISettings
{
public:
    bool setValue(const String&, const Variant&) override { return false; }
    Variant value(const String&, const Variant& defaultValue) const override
    {
        return defaultValue;
    }
    void remove(const String&) override {}
};

// Supplies just the overrides the tests need. The settings are a member, so a reference to them is
// valid only as long as the application.
class TestApp : public App
{
public:
    ISettings& settings() override { return settings_; }
    String helpIndexPath() const override { return String(); }

private:
    NoSettings settings_;
};

// Builds an application object beside the test program's own: the GUI
// library makes a new application object the current one and forgets the
// current one when an application object goes, so the test program's is put
// back each time.
struct PutBackTheTestApp
{
    void operator()(TestApp* app) const
    {
        wxAppConsole* previous = wxAppConsole::GetInstance();
        delete app;
        wxAppConsole::SetInstance(previous);
    }
};

std::unique_ptr<TestApp, PutBackTheTestApp> makeApp()
{
    wxAppConsole* previous = wxAppConsole::GetInstance();
    std::unique_ptr<TestApp, PutBackTheTestApp> app(new TestApp);
    // Puts back only the toolkit's pointer. App::instance() is kept apart from it and still names
    // the new object, while wxTheApp remains the test program's application.
    wxAppConsole::SetInstance(previous);
    return app;
}

// A registry of the test's own in a temporary folder.
struct AppFixture : ::testing::Test
{
    AppFixture()
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("korr-app-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        registry.emplace(folder.string());
    }
    ~AppFixture() override
    {
        // Ends the redirection of the registry before its folder is removed.
        registry.reset();
        std::filesystem::remove_all(folder);
        // Destroying an application object closes the main-thread queue for
        // good; the test program's other tests still post to it.
        MainThreadQueue::instance().open();
    }

    // Creates the key if it is missing, so it works on an empty store. A failed assertion leaves
    // only this helper, and the calling test carries on.
    void storeVersion(const wchar_t* version)
    {
        platform::RegKey key = 0;
        ASSERT_EQ(platform::regCreateKey(platform::HKEY_CURRENT_USER,
                                         L"Software\\KORR\\TXv4\\version", platform::KEY_ALL_ACCESS,
                                         key),
                  0u);
        platform::regSetString(key, L"current", version);
        platform::regCloseKey(key);
    }
    // Reads the value through the registry functions rather than through App, so that the check
    // does not rest on the code under test. A missing key reads as empty text.
    String storedVersion()
    {
        platform::RegKey key = 0;
        if (platform::regOpenKey(platform::HKEY_CURRENT_USER, L"Software\\KORR\\TXv4\\version",
                                 platform::KEY_READ, key) != 0)
            return String();
        wchar_t text[64] = {};
        std::uint32_t size = sizeof(text) - sizeof(wchar_t);
        std::uint8_t buffer[128] = {};
        // In bytes: the room in the buffer on the way in, the length of the value on the way out.
        size = sizeof(buffer);
        platform::regQueryValue(key, L"current", nullptr, buffer, &size);
        platform::regCloseKey(key);
        // Joins each pair of bytes into one character, low byte first, because wchar_t is wider
        // than the stored 16-bit units here. The bytes 0x33 0x00 become '3'. Stopping at 63
        // characters keeps the last element zero as the terminator.
        for (std::uint32_t i = 0; i + 1 < size && i / 2 < 63; i += 2)
            text[i / 2] = wchar_t(buffer[i] | (buffer[i + 1] << 8));
        return String(text);
    }
    // The store's files are replaced on every write.
    std::vector<ino_t> storeFiles()
    {
        // Collects the inode of each entry, folders included; a replaced file shows up as a
        // different number even when its content is the same.
        std::vector<ino_t> inodes;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            struct stat st
            {};
            if (::stat(entry.path().c_str(), &st) == 0)
                inodes.push_back(st.st_ino);
        }
        return inodes;
    }

    std::filesystem::path folder;
    std::optional<platform::RegistryFolderScope> registry;
};

} // namespace

TEST_F(AppFixture, TheVersionThatRanLastIsReadAndTheRunningOneWrittenWhenItDiffers)
{
    // The running program's version, as the build set it.
    const String running = ModuleVersionInfo().fileVersionText();
    ASSERT_FALSE(running.empty());
    {
        // First run: nothing is stored, so the last version is empty. The running one is written
        // when the block ends.
        auto app = makeApp();
        EXPECT_EQ(App::instance(), app.get());
        EXPECT_TRUE(app->lastRunVersion().empty());
        EXPECT_EQ(app->currentVersion(), running);
    }
    EXPECT_EQ(App::instance(), nullptr);
    EXPECT_EQ(storedVersion(), running);

    // An older version is reported as the last one run, then overwritten by the destruction.
    storeVersion(L"3.9.0.1");
    {
        auto app = makeApp();
        EXPECT_EQ(app->lastRunVersion(), "3.9.0.1");
    }
    EXPECT_EQ(storedVersion(), running);

    // The same version again: the store is left as it is.
    const std::vector<ino_t> before = storeFiles();
    {
        auto app = makeApp();
        EXPECT_EQ(app->lastRunVersion(), running);
    }
    EXPECT_EQ(storeFiles(), before);
}

TEST_F(AppFixture, WithoutAVendorOrApplicationNameNothingIsReadOrWritten)
{
    storeVersion(L"3.9.0.1");
    struct Case
    {
        const char* vendor;
        const char* product;
    };
    for (const Case c : {Case{"KORR", ""}, Case{"", "TXv4"}}) {
        SCOPED_TRACE(std::string(c.vendor) + "/" + c.product);
        auto app = makeApp();
        app->setApplicationNames(c.vendor, c.product);
        app->loadRegistryState();
        EXPECT_FALSE(app->openVersionKey());
        EXPECT_TRUE(app->readVersion().empty());
        EXPECT_TRUE(app->lastRunVersion().empty());
        // The running version comes from the program itself, not from the registry, so it is known
        // without a key.
        EXPECT_FALSE(app->currentVersion().empty());
        app->writeVersion("5.0.0.0");
        // The destruction would write the running version: it does not either.
    }
    EXPECT_EQ(storedVersion(), "3.9.0.1");

    // With the default names the same key opens again, which shows that the refusals above came
    // from the empty names.
    auto app = makeApp();
    EXPECT_TRUE(app->openVersionKey());
    EXPECT_EQ(app->readVersion(), "3.9.0.1");
    app->writeVersion("4.10.0.123");
    // Checked while the application is alive, since its destruction may write the running version
    // over this one.
    EXPECT_EQ(storedVersion(), "4.10.0.123");
}

TEST_F(AppFixture, SettingsAndResourcesNeedALiveApplicationObject)
{
    // Tries both accessors, settings for 0 and resources for 1. It runs before an application
    // exists and after one has gone, so a pointer left behind by the destruction would be noticed.
    const auto expectNoApp = [] {
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(which);
            try {
                if (which == 0)
                    appSettings();
                else
                    appResources();
                ADD_FAILURE() << "no exception";
            } catch (const InternalException& e) {
                EXPECT_STREQ(e.what(), "App pointer invalid");
            }
        }
    };
    expectNoApp();
    {
        auto app = makeApp();
        EXPECT_EQ(&appSettings(), &app->settings());
        EXPECT_EQ(&appResources(), &app->images());
    }
    expectNoApp();
}

namespace {

// Logs each call and answers with a fixed result: -1 passes the event on, 0 or 1 decides it. The
// entry refers to this object, so the object must be alive whenever an event is filtered.
struct Filter
{
    Filter(std::vector<std::string>* log, std::string name, int result)
        : log(log), name(std::move(name)), result(result)
    {}
    int filter(wxEvent&)
    {
        log->push_back(name);
        return result;
    }
    EventFilterEntry entry() { return EventFilterEntry::member<Filter, &Filter::filter>(this); }

    std::vector<std::string>* log;
    std::string name;
    int result;
};

} // namespace

TEST_F(AppFixture, FiltersRunNewestFirstUntilOneDecides)
{
    auto app = makeApp();
    std::vector<std::string> log;
    Filter passes(&log, "passes", -1), decides(&log, "decides", 1);
    app->addEventFilter(passes.entry());
    app->addEventFilter(decides.entry());
    wxCommandEvent event(wxEVT_BUTTON);
    // The filter added last runs first and decides, so the other one is not asked.
    EXPECT_EQ(app->FilterEvent(event), 1);
    EXPECT_EQ(log, std::vector<std::string>{"decides"});

    // Adding an entry again moves it to the front; it is held once.
    log.clear();
    app->addEventFilter(passes.entry());
    EXPECT_EQ(app->FilterEvent(event), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"passes", "decides"}));

    // Each call to entry() builds a new value, so the list has to find entries by object and
    // callback. The second removal finds nothing and says so.
    EXPECT_TRUE(app->removeEventFilter(decides.entry()));
    EXPECT_FALSE(app->removeEventFilter(decides.entry()));
    log.clear();
    // With only a passing filter left the result is -1, which tells the toolkit to process the
    // event as usual.
    EXPECT_EQ(app->FilterEvent(event), -1);
    EXPECT_EQ(log, std::vector<std::string>{"passes"});
}

// An owner's entry: bind takes the old pair out of the list, unbind the
// present one; both clear the registered flag.
TEST_F(AppFixture, AnEntryRebindsAndUnbindsItself)
{
    auto app = makeApp();
    ASSERT_EQ(App::instance(), app.get());
    std::vector<std::string> log;
    Filter first(&log, "first", 1), second(&log, "second", 1);
    EventFilterEntry entry = first.entry();
    app->addEventFilter(entry);
    // The owner sets the flag after adding the entry; adding does not do it in these tests.
    entry.registered = true;
    wxCommandEvent event(wxEVT_BUTTON);
    EXPECT_EQ(app->FilterEvent(event), 1);

    const EventFilterEntry next = second.entry();
    // Takes the first pair out of the list but does not add the second. The next event meets no
    // filter until the entry is added again.
    entry.bind(next.object, next.callback);
    EXPECT_FALSE(entry.registered);
    log.clear();
    EXPECT_EQ(app->FilterEvent(event), -1) << "the old pair is out";
    EXPECT_TRUE(log.empty());
    app->addEventFilter(entry);
    entry.registered = true;
    EXPECT_EQ(app->FilterEvent(event), 1);
    EXPECT_EQ(log, std::vector<std::string>{"second"});
    // The flag does not name the entry.
    EXPECT_EQ(entry, next);

    entry.unbind();
    EXPECT_FALSE(entry.registered);
    log.clear();
    EXPECT_EQ(app->FilterEvent(event), -1);
    EXPECT_TRUE(log.empty());
}

TEST_F(AppFixture, FocusIsTrackedUnlessAFilterDecidesTheEvent)
{
    auto app = makeApp();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "focus");
    auto* a = new wxWindow(frame, wxID_ANY);
    auto* b = new wxWindow(frame, wxID_ANY);
    std::vector<std::pair<wxWindow*, wxWindow*>> changes;
    app->focusChanged.connect(
        [&](wxWindow* lost, wxWindow* gained) { changes.emplace_back(lost, gained); });

    // For focus gained, the event's object is the window that gains and its other window the one
    // that loses.
    wxFocusEvent gained(wxEVT_SET_FOCUS);
    gained.SetEventObject(b);
    gained.SetWindow(a);
    EXPECT_EQ(app->FilterEvent(gained), -1);
    EXPECT_EQ(app->focusWindow(), b);
    EXPECT_EQ(app->lostFocusWindow(), a);
    // The same event again changes nothing, so the signal is not emitted a second time.
    app->FilterEvent(gained);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(static_cast<wxWindow*>(a), static_cast<wxWindow*>(b)));

    // Focus lost: the event's object loses, its other window gains.
    wxFocusEvent lost(wxEVT_KILL_FOCUS);
    // No other window is set, so the focus goes to none and the gaining side is null.
    lost.SetEventObject(b);
    app->FilterEvent(lost);
    EXPECT_EQ(app->focusWindow(), nullptr);
    EXPECT_EQ(app->lostFocusWindow(), b);
    EXPECT_EQ(changes.size(), 2u);

    // Both 0 and 1 count as decisions. The event would move the focus to b, so a null focus window
    // and an unchanged count show that tracking was skipped.
    for (int decided : {0, 1}) {
        std::vector<std::string> log;
        Filter filter(&log, "filter", decided);
        app->addEventFilter(filter.entry());
        EXPECT_EQ(app->FilterEvent(gained), decided);
        EXPECT_EQ(app->focusWindow(), nullptr);
        EXPECT_EQ(changes.size(), 2u);
        // The filter is local to this turn of the loop and must leave the list before it is
        // destroyed.
        app->removeEventFilter(filter.entry());
    }

    std::vector<bool> activations;
    app->appActivated.connect([&](bool active) { activations.push_back(active); });
    wxActivateEvent activate(wxEVT_ACTIVATE_APP, false);
    app->FilterEvent(activate);
    EXPECT_EQ(activations, std::vector<bool>{false});
    frame->Destroy();
}

TEST_F(AppFixture, DarkSafeBordersChangeOnlyTheBorderBits)
{
    struct Case
    {
        int themeMode;
        long style;
        long border;
        long themeBorder;
    };
    // Style bits unrelated to borders, which have to come through each case unchanged.
    const long other = wxTAB_TRAVERSAL | wxCLIP_CHILDREN;
    // In dark mode a theme border becomes a simple one in both functions. A style without border
    // bits gets a simple border from darkSafeBorder only, and an explicit sunken or absent border
    // is kept. In light mode nothing changes.
    const Case cases[] = {
        {0, other | wxBORDER_THEME, other | wxBORDER_THEME, other | wxBORDER_THEME},
        {0, other, other, other},
        {1, other | wxBORDER_THEME, other | wxBORDER_SIMPLE, other | wxBORDER_SIMPLE},
        {1, other, other | wxBORDER_SIMPLE, other},
        {1, other | wxBORDER_SUNKEN, other | wxBORDER_SUNKEN, other | wxBORDER_SUNKEN},
        {1, other | wxBORDER_NONE, other | wxBORDER_NONE, other | wxBORDER_NONE},
    };
    // Without an application object the light rule holds.
    EXPECT_EQ(darkSafeBorder(other), other);
    EXPECT_FALSE(isDarkTheme());
    auto app = makeApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        setThemeMode(c.themeMode);
        EXPECT_EQ(isDarkTheme(), c.themeMode == 1);
        EXPECT_EQ(darkSafeBorder(c.style), c.border);
        EXPECT_EQ(darkSafeThemeBorder(c.style), c.themeBorder);
    }
}

namespace {

// Thrown where the program would otherwise be ended, so that a test can observe an abort and go
// on.
struct AbortMarker
{};

// Records what handleCurrentException shows and answers `answer`.
struct Boxes
{
    // Installs three callables: the warning, the question and the abort. Two of them hold this
    // object's address, so it must stay where it was built. The hook is declared after the list
    // and therefore goes first, while the list is still there.
    explicit Boxes(ExceptionAnswer answer)
        : installed({[this](const String& title, const String& text) {
                         shown.push_back({"warn", title, text});
                     },
                     [this, answer](const String& title, const String& text) {
                         shown.push_back({"ask", title, text});
                         return answer;
                     },
                     [] { throw AbortMarker{}; }})
    {}

    struct Shown
    {
        std::string kind;
        String title;
        String text;
    };
    std::vector<Shown> shown;
    ExceptionBoxesHook::Scope installed;
};

// Throws the exception and calls the handler inside the catch block, because the handler works on
// the exception in flight. Whatever the handler throws leaves this function, where the test can
// catch it.
template <class E>
void handle(E exception)
{
    try {
        throw exception;
    } catch (...) {
        handleCurrentException();
    }
}

} // namespace

TEST(HandleCurrentException, SortsTheExceptionBeingHandled)
{
    {
        Boxes boxes(ExceptionAnswer::Other);
        EXPECT_NO_THROW(handle(NonFatalException("Disk full")));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, "warn");
        EXPECT_EQ(boxes.shown[0].title, "Error");
        EXPECT_EQ(boxes.shown[0].text, "Disk full");

        // Running out of memory and types outside the standard hierarchy are passed on without a
        // box, so the count stays at one.
        EXPECT_THROW(handle(std::bad_alloc()), std::bad_alloc);
        EXPECT_THROW(handle(42), int);
        EXPECT_EQ(boxes.shown.size(), 1u);
    }
    struct Case
    {
        ExceptionAnswer answer;
        bool aborts;
    };
    // Only Ignore lets the program continue here; an answer of Other is treated like Abort.
    for (const Case& c : {Case{ExceptionAnswer::Abort, true}, Case{ExceptionAnswer::Ignore, false},
                          Case{ExceptionAnswer::Other, true}}) {
        Boxes boxes(c.answer);
        if (c.aborts)
            EXPECT_THROW(handle(std::runtime_error("bad")), AbortMarker);
        else
            EXPECT_NO_THROW(handle(std::runtime_error("bad")));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, "Unhandled exception");
        EXPECT_EQ(boxes.shown[0].text, unhandledExceptionText("bad", "std::runtime_error"));
    }

    // Retry destroys the top window, which ends the main loop normally.
    Boxes boxes(ExceptionAnswer::Retry);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "top");
    wxTheApp->SetTopWindow(frame);
    EXPECT_NO_THROW(handle(std::logic_error("bad")));
    // Destroying a frame only puts it on the toolkit's pending list, so it can still be examined
    // here. Idle processing deletes it below.
    EXPECT_TRUE(wxPendingDelete.Member(frame));
    wxTheApp->SetTopWindow(nullptr);
    wxTheApp->ProcessIdle();
}

TEST(HandleCurrentException, TheUnhandledExceptionText)
{
    // Compares the whole text: the message and the type name each stand on their own line, and
    // lines end in a carriage return and a line feed.
    EXPECT_EQ(unhandledExceptionText("It broke", "std::runtime_error"),
              "An exception occurred:\r\nIt broke\r\n\r\nType:\r\nstd::runtime_error\r\n\r\n"
              "Press \"Abort\" to terminate the program,\r\n\"Retry\" to exit the program "
              "normally and \"Ignore\" to try to continue.");
}

TEST_F(AppFixture, DestructionStopsTheWorkersThenDropsWhatIsQueued)
{
    // Declared outside the block, so the signal outlives the application and a late emission would
    // still reach the counter.
    Signal0 late;
    int emitted = 0;
    late.connect([&] { ++emitted; });
    RunnableThread* worker = nullptr;
    {
        auto app = makeApp();
        EXPECT_TRUE(MainThreadQueue::instance().isOpen());
        worker = &app->runnableThread();
        EXPECT_TRUE(worker->isRunning());
        // A second call returns the same thread instead of starting another.
        EXPECT_EQ(&app->runnableThread(), worker);
        // Accepted while the queue is open. No events are dispatched before the block ends, so the
        // destruction finds the entry still waiting.
        EXPECT_TRUE(postSignalToMainThread(late));
    }
    // Queued but not emitted, and later posts are refused.
    korr::testing::pumpEvents();
    EXPECT_EQ(emitted, 0);
    // The queue stays closed after the application has gone; only the fixture's destructor opens
    // it again for later tests.
    EXPECT_FALSE(postSignalToMainThread(late));
}

TEST(App, RestartStartsTheProgramByArgumentVector)
{
    const std::vector<std::string> arguments = restartArguments();
    ASSERT_EQ(arguments.size(), std::size_t(wxTheApp->argc));
    char self[4096] = {};
    // Reads one byte less than the buffer holds, because readlink writes no terminator and the
    // zeroed last byte has to serve as one.
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // The first argument is the resolved path of the executable, so a restart does not depend on
    // the name or folder the program was started with.
    EXPECT_EQ(arguments[0], self);
}

TEST(App, TheSystemColourSignalRefreshesTheSystemColoursBeforeItsReceivers)
{
    RgbaColour window{10, 20, 30, 255};
    // Answers colour queries from the local variable by reference, so assigning to it acts as a
    // change of the system colour.
    korr::testing::SystemColourScope colours([&window](int entry) {
        return entry == wxSYS_COLOUR_WINDOW ? window : RgbaColour{0, 0, 0, 255};
    });
    SmartColour follower(wxSYS_COLOUR_WINDOW);
    struct Counter : IColourObserver
    {
        void onColourChanged(IColourSource*) override { ++changes; }
        void onColourSourceReplaced(IColourSource*, IColourSource*) override {}
        int changes = 0;
    } counter;
    follower.addObserver(&counter);
    wxColour seen;
    // The receiver reads the follower during the emission. It would see 10, 20, 30 if the colours
    // were refreshed only after the receivers had run.
    const SignalConnectionTemporary connection =
        systemColoursChanged().connect([&] { seen = follower.toWxColour(); });

    window = RgbaColour{40, 50, 60, 255};
    systemColoursChanged().emit();
    EXPECT_EQ(seen, wxColour(40, 50, 60));
    EXPECT_EQ(counter.changes, 1);
    // The signal outlives this test, so the receiver with its references to locals is taken off.
    // The counter is likewise removed, as it is destroyed before the follower it observes.
    connection.disconnect();
    follower.removeObserver(&counter);
}

TEST_F(AppFixture, ASettingNeverWrittenReadsAsEmptyText)
{
    // Without an application the lookup throws instead of returning a default.
    try {
        appSettingText(L"LinkToControllerDialog/lastDevice");
        ADD_FAILURE() << "no exception";
    } catch (const InternalException& e) {
        EXPECT_STREQ(e.what(), "App pointer invalid");
    }
    auto app = makeApp();
    // The settings hold nothing and return the default they are given, so the empty text comes
    // from the lookup itself.
    EXPECT_EQ(appSettingText(L"LinkToControllerDialog/lastDevice"), L"");
}

TEST(FocusedTopLevelWindow, TheWalkFromADialogsControlEndsAtTheDialog)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    auto* dialog = new wxDialog(frame, wxID_ANY, "dialog");
    auto* control = new wxPanel(dialog);
    auto* inner = new wxPanel(control);
    // The walk passes two panels and stops at the first top-level window, although the dialog has
    // the frame as its parent. A top-level window yields itself, and null yields null.
    EXPECT_EQ(topLevelWindowOf(inner), dialog);
    EXPECT_EQ(topLevelWindowOf(dialog), dialog);
    EXPECT_EQ(topLevelWindowOf(frame), frame);
    EXPECT_EQ(topLevelWindowOf(nullptr), nullptr);
    dialog->Destroy();
    frame->Destroy();
    korr::testing::runPendingCalls();
}
