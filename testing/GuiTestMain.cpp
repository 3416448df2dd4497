// Test entry point of suites that need the GUI library: a wxApp is created and
// initialised (a display is needed; scripts/test starts a virtual one).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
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
    setenv("FONTCONFIG_FILE", KORR_TEST_FONTCONFIG_FILE, 1);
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
    wxApp::SetInstance(new TestApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
        startAgainOrFail(originalArgv);
    int result = 2;
    if (wxTheApp->CallOnInit()) {
        result = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
