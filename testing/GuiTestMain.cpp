// Test entry point of suites that need the GUI library: a wxApp is created and
// initialised (a display is needed; scripts/test starts a virtual one).
#include "platform/dynlib/DynamicLibrary.h"
#include "testing/TestSupport.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/init.h>

namespace {

class TestApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// A display that refuses a connection for a moment (a virtual server busy
// with many test processes at once) gets the same test program started again,
// with the same arguments, a few times before the run counts as failed.
[[noreturn]] void startAgainOrFail(const std::vector<char*>& originalArgv)
{
    const char* previous = std::getenv("KORR_GUI_TEST_START");
    const int attempt = previous ? std::atoi(previous) : 0;
    if (attempt < 3) {
        std::fprintf(stderr, "GUI tests: the GUI library could not start; trying again\n");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        setenv("KORR_GUI_TEST_START", std::to_string(attempt + 1).c_str(), 1);
        std::vector<char*> args = originalArgv;
        args.push_back(nullptr);
        execv("/proc/self/exe", args.data());
    }
    std::fprintf(stderr, "GUI tests: the GUI library could not start (no display?)\n");
    std::exit(2);
}

// Text is drawn with the fonts the tests ship a configuration for (testing/
// fonts.conf: Debian's DejaVu core faces), never with whatever fonts the
// machine happens to have: pixel checks of text then hold on every machine.
void useTestFonts()
{
    setenv("FONTCONFIG_FILE", korr::testing::inBuildTree(KORR_TEST_FONTCONFIG_FILE), 1);
}

// The display this program runs on. CTest hands each GUI test program one of
// the test displays (scripts/test starts several and names them "x<number>"
// in its resource file); without one the program uses $DISPLAY. Either way
// the program holds the display's lock file for its whole run, so two GUI
// programs never type into or copy the same display at once, even when
// CTest runs without the resource file. The lock goes with the process (and
// with the exec of a start again).
void takeTestDisplay()
{
    if (const char* groups = std::getenv("CTEST_RESOURCE_GROUP_COUNT"); groups && *groups) {
        if (const char* given = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS")) {
            // "id:x91,slots:1"
            const char* id = std::strstr(given, "id:x");
            std::string number;
            for (const char* c = id ? id + 4 : ""; std::isdigit(static_cast<unsigned char>(*c));
                 ++c)
                number += *c;
            if (!number.empty())
                setenv("DISPLAY", (":" + number).c_str(), 1);
        }
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return;
    std::string name = display;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    const char* tmp = std::getenv("TMPDIR");
    const std::string path =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/korr-test-display" + name + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// GTK animates scrolls: a text view's scroll to its end moves over several
// frames of its frame clock, and a test that waits for the position to stop
// moving can see it stand still between two frames on a busy machine. Tests
// look at where a scroll ends, so scrolls end at once. The GTK symbols are
// the ones the GUI library loaded; without them there is nothing to turn off.
void endScrollsAtOnce()
{
    using SettingsGetDefault = void* (*)();
    using ObjectSet = void (*)(void*, const char*, ...);
    const auto get = reinterpret_cast<SettingsGetDefault>(
        korr::platform::processSymbol("gtk_settings_get_default"));
    const auto set = reinterpret_cast<ObjectSet>(korr::platform::processSymbol("g_object_set"));
    if (get && set)
        if (void* settings = get())
            set(settings, "gtk-enable-animations", 0, static_cast<const char*>(nullptr));
}

// Text selected in a styled text editor goes to the display's primary
// selection as a data object the clipboard keeps while it owns the
// selection; the toolkit frees it when another window takes the selection
// over, but its clean-up at exit clears only the clipboard proper. A run
// whose last selection was the program's own (a test run alone) would end
// with that object lost: the run gives the selection up before it ends.
void releasePrimarySelection()
{
    wxClipboard* clipboard = wxClipboard::Get();
    if (!clipboard)
        return;
    const bool primary = clipboard->IsUsingPrimarySelection();
    clipboard->UsePrimarySelection(true);
    clipboard->Clear();
    clipboard->UsePrimarySelection(primary);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<char*> originalArgv(argv, argv + argc);
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    useTestFonts();
    takeTestDisplay();
    wxApp::SetInstance(new TestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        startAgainOrFail(originalArgv);
    endScrollsAtOnce();
    int result = 2;
    if (wxTheApp->CallOnInit()) {
        result = RUN_ALL_TESTS();
        releasePrimarySelection();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
