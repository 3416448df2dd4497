// Start-up cost: `txv4` from exec until its main frame shows, then closed by
// the window manager's close request (WM_DELETE_WINDOW) until it exits,
// beside a minimal wxWidgets program (this one, started with "--minimal")
// that shows a frame and closes it at its first idle time. One run of each on
// the display given; the ratio of the two is printed (aim: at most 2).
//
// The time a user sees: from exec to the first paint of the main frame,
// beside the same minimal program ("--minimal-open": it stays open until the
// close request, as txv4 does). A window counts as painted once a pixel near
// one of its corners no longer shows the backdrop below it: before the runs
// this program lays a full-screen window of one colour (magenta) under every
// window that comes, and a window that has drawn nothing yet shows it. The
// first paint of txv4's frame shows its bars but not yet its layout, which
// comes at its first idle time: the row that counts is the time of the last
// change of its picture before it stays the same for half a second (the
// layout painted). The resident memory of both at idle (three seconds after
// that) is printed as a ratio too.
//
// The floor: an empty program that needs the same libraries as txv4, run the
// same way, is what the dynamic loader alone costs; txv4's start less that
// floor is printed against the minimal program.
#include "RatioReporter.h"
#include "app/settings/UserSettings.h"

#include "testing/BuildTree.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>

// Last: the X headers' macros would change the headers after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

// Shows a frame and closes it at the first idle time, or with `stayOpen`
// keeps it until its close request.
class MinimalApp : public wxApp
{
public:
    explicit MinimalApp(bool stayOpen) : stayOpen_(stayOpen) {}
    bool OnInit() override
    {
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "minimal", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        if (!stayOpen_)
            Bind(wxEVT_IDLE, [frame](wxIdleEvent&) { frame->Close(); });
        return true;
    }

private:
    bool stayOpen_;
};

// While it lives, X errors are ignored: the display may hold other
// programs' windows, and one can go between the listing of the windows and
// a look at it (the default handler would end this program).
class XErrorsIgnored
{
public:
    XErrorsIgnored() : previous_(XSetErrorHandler([](Display*, XErrorEvent*) { return 0; })) {}
    ~XErrorsIgnored() { XSetErrorHandler(previous_); }
    XErrorsIgnored(const XErrorsIgnored&) = delete;
    XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;

private:
    XErrorHandler previous_;
};

// The process id a window names (_NET_WM_PID), or 0.
unsigned long windowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", 0);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, 0, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == 0 &&
        data) {
        if (items == 1 && format == 32)
            pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// A shown top-level window of the process at least 800 pixels wide (the
// main frame, not the splash), or 0.
Window findMainWindow(Display* display, pid_t pid)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (windowPid(display, children[i]) == static_cast<unsigned long>(pid) &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.width >= 800)
                found = children[i];
        }
        if (children)
            XFree(children);
    }
    return found;
}

// The backdrop's colour, as a 24-bit pixel value.
constexpr unsigned long kBackdrop = 0xff00ff;

// A full-screen window of the backdrop's colour, below every window mapped
// after it; it lives as long as its connection.
void showBackdrop(Display* display)
{
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = kBackdrop;
    const Window backdrop = XCreateWindow(
        display, RootWindow(display, screen), 0, 0,
        static_cast<unsigned>(DisplayWidth(display, screen)),
        static_cast<unsigned>(DisplayHeight(display, screen)), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapWindow(display, backdrop);
    XSync(display, False);
}

// Whether the window has drawn: a pixel 8 pixels in from one of its corners
// is not the backdrop's (the corners lie outside a splash in the middle).
bool windowPainted(Display* display, Window window, const XWindowAttributes& attributes)
{
    const int inset = 8;
    const int right = attributes.width - 1 - inset;
    const int bottom = attributes.height - 1 - inset;
    for (const auto& [x, y] : {std::pair{inset, inset}, std::pair{right, inset},
                               std::pair{inset, bottom}, std::pair{right, bottom}}) {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            continue;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        if (pixel != kBackdrop)
            return true;
    }
    return false;
}

// What eight rows across the window show (a hash of their pixels), for
// telling when its picture has settled; 0 when they could not be read.
std::size_t windowRows(Display* display, Window window, const XWindowAttributes& attributes)
{
    std::size_t hash = 0;
    for (int row = 1; row <= 8; ++row) {
        XImage* image = XGetImage(display, window, 0, attributes.height * row / 9,
                                  static_cast<unsigned>(attributes.width), 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        for (int x = 0; x < attributes.width; ++x)
            hash = hash * 1099511628211u + XGetPixel(image, x, 0);
        XDestroyImage(image);
    }
    return hash;
}

// The resident memory of a process in kilobytes (VmRSS), or 0.
long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The resident memory of the last run that measured it, in kilobytes, and
// the seconds from its exec to the first paint of its main frame (0: none
// seen within ten seconds).
long idleResidentKilobytes = 0;
double firstPaintSeconds = 0;
// The seconds from exec to the last change of the main frame's picture
// before it stayed the same for half a second (its layout painted).
double settledSeconds = 0;

using Clock = std::chrono::steady_clock;

// Waits for the program's main frame and sends it the close request; false
// when none showed within a minute. With `measureIdle` the first paint of the
// frame is awaited and timed from `started`, then the program is left alone
// for three seconds and its resident memory read.
bool closeMainWindow(pid_t pid, bool measureIdle = false, Clock::time_point started = {})
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const XErrorsIgnored othersWindows;
    Window window = 0;
    for (int i = 0; i < 60000 && !window; ++i) {
        window = findMainWindow(display, pid);
        if (!window)
            usleep(1000);
    }
    if (window && measureIdle) {
        firstPaintSeconds = 0;
        settledSeconds = 0;
        XWindowAttributes attributes{};
        for (int i = 0; i < 10000; ++i) {
            if (XGetWindowAttributes(display, window, &attributes) &&
                windowPainted(display, window, attributes)) {
                firstPaintSeconds = std::chrono::duration<double>(Clock::now() - started).count();
                break;
            }
            usleep(500);
        }
        // Then until its picture stays the same for half a second (at most
        // five seconds): the time of its last change.
        if (firstPaintSeconds > 0) {
            std::size_t seen = windowRows(display, window, attributes);
            Clock::time_point changed = Clock::now();
            const Clock::time_point limit = changed + std::chrono::seconds(5);
            while (Clock::now() - changed < std::chrono::milliseconds(500) &&
                   Clock::now() < limit) {
                usleep(2000);
                const std::size_t now = windowRows(display, window, attributes);
                if (now != seen) {
                    seen = now;
                    changed = Clock::now();
                }
            }
            settledSeconds = std::chrono::duration<double>(changed - started).count();
        }
        sleep(3);
        idleResidentKilobytes = residentKilobytes(pid);
    }
    if (window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", 0);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", 0));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, 0, NoEventMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != 0;
}

std::string selfPath;
fs::path home;
// The demo's first start, prepared by its set-up program as scripts/run does.
fs::path demoHome;

// Runs the program with the user folders in `home` (closing its main frame
// once it shows, with `closeFrame`; reading its resident memory at idle
// first with `measureIdle`); its exit code.
int runChild(const char* path, std::vector<std::string> arguments, bool closeFrame,
             const fs::path& home = ::home, bool measureIdle = false)
{
    arguments.insert(arguments.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"HOME=" + home.string(),
                                            "XDG_DATA_HOME=" + (home / "data").string(),
                                            "XDG_CONFIG_HOME=" + (home / "config").string(),
                                            "XDG_STATE_HOME=" + (home / "state").string()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_", 4) != 0)
            environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const Clock::time_point started = Clock::now();
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    if (closeFrame && !closeMainWindow(pid, measureIdle, started))
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void runOnce(benchmark::State& state, const char* path, const std::vector<std::string>& args,
             bool closeFrame)
{
    for (auto _ : state) {
        if (runChild(path, args, closeFrame) != 0)
            state.SkipWithError("the program did not exit 0");
    }
}

void BM_ProgramToMainFrame(benchmark::State& state)
{
    runOnce(state, korr::testing::inBuildTree(KORR_TXV4_PATH), {}, true);
}
BENCHMARK(BM_ProgramToMainFrame)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The demo's start: the built-in simulator's unit installed and the
// "Simulator" port chosen, as a first start through scripts/run leaves them.
void BM_DemoToMainFrame(benchmark::State& state)
{
    for (auto _ : state) {
        if (runChild(korr::testing::inBuildTree(KORR_TXV4_PATH), {}, true, demoHome) != 0)
            state.SkipWithError("the program did not exit 0");
    }
}
BENCHMARK(BM_DemoToMainFrame)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MinimalWxProgram(benchmark::State& state)
{
    runOnce(state, selfPath.c_str(), {"--minimal"}, false);
}
BENCHMARK(BM_MinimalWxProgram)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The floor: an empty program that needs exactly txv4's libraries, started
// and waited for the same way. What loading and relocating them costs before
// any of txv4's own code runs, which no change to the program shortens.
void BM_LibrariesFloor(benchmark::State& state)
{
    runOnce(state, korr::testing::inBuildTree(KORR_FLOOR_PATH), {}, false);
}
BENCHMARK(BM_LibrariesFloor)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// From exec to the first paint of the main frame (then until its picture
// settles, three seconds of idle, the resident memory read, and the close);
// the settled time is a counter.
void firstPaint(benchmark::State& state, const char* path, const std::vector<std::string>& args,
                const fs::path& home, long& residentKilobytes, double& settled)
{
    for (auto _ : state) {
        firstPaintSeconds = 0;
        idleResidentKilobytes = 0;
        if (runChild(path, args, true, home, true) != 0)
            state.SkipWithError("the program did not exit 0");
        else if (firstPaintSeconds <= 0)
            state.SkipWithError("no paint of the main frame seen");
        state.SetIterationTime(firstPaintSeconds);
        residentKilobytes = idleResidentKilobytes;
        settled = settledSeconds;
    }
    state.counters["settled_ms"] = settled * 1000.0;
}

double demoSettledSeconds = 0;
double demoFirstSettledSeconds = 0;
double minimalSettledSeconds = 0;
// A copy of the demo's home as its set-up program left it, for a first start.
fs::path demoFirstHome;

long demoResidentKilobytes = 0;
long demoFirstResidentKilobytes = 0;
long minimalResidentKilobytes = 0;

// The demo's first start (its layout made from the unit's template).
void BM_DemoFirstStartToFirstPaint(benchmark::State& state)
{
    firstPaint(state, korr::testing::inBuildTree(KORR_TXV4_PATH), {}, demoFirstHome,
               demoFirstResidentKilobytes, demoFirstSettledSeconds);
}
BENCHMARK(BM_DemoFirstStartToFirstPaint)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A later start of the demo (after the start of BM_DemoToMainFrame).

void BM_DemoToFirstPaint(benchmark::State& state)
{
    firstPaint(state, korr::testing::inBuildTree(KORR_TXV4_PATH), {}, demoHome,
               demoResidentKilobytes, demoSettledSeconds);
}
BENCHMARK(BM_DemoToFirstPaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MinimalToFirstPaint(benchmark::State& state)
{
    firstPaint(state, selfPath.c_str(), {"--minimal-open"}, home, minimalResidentKilobytes,
               minimalSettledSeconds);
}
BENCHMARK(BM_MinimalToFirstPaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--minimal") == 0 ||
                     std::strcmp(argv[1], "--minimal-open") == 0)) {
        wxApp::SetInstance(new MinimalApp(std::strcmp(argv[1], "--minimal-open") == 0));
        int wxArgc = 1;
        return wxEntry(wxArgc, argv);
    }
    if (!std::getenv("DISPLAY")) {
        std::printf("app_start: no display, nothing measured\n");
        return 0;
    }
    selfPath = fs::canonical("/proc/self/exe").string();
    char folder[] = "/tmp/bench_app_start.XXXXXX";
    if (!mkdtemp(folder))
        return 2;
    home = folder;
    // The update check stays off: the runs never reach the network.
    {
        const fs::path settingsFolder = home / "data" / "KORR" / "TXv4";
        fs::create_directories(settingsFolder);
        korr::UserSettings settings;
        settings.setValue(korr::String("updates/enabled"), korr::Variant(false));
        settings.saveTo(korr::String((settingsFolder / "user_settings.xml").string()));
    }
    // The demo's home: its set-up program first (it prepares only a home
    // without settings), then the update check switched off in what it wrote.
    {
        char demoFolder[] = "/tmp/bench_app_start_demo.XXXXXX";
        if (!mkdtemp(demoFolder))
            return 2;
        demoHome = demoFolder;
        if (runChild(korr::testing::inBuildTree(KORR_DEMO_SETUP_PATH),
                     {korr::testing::inBuildTree(KORR_DEMO_FOLDER)}, false, demoHome) != 0) {
            std::printf("app_start: the demo's set-up failed\n");
            return 2;
        }
        const fs::path file = demoHome / "data" / "KORR" / "TXv4" / "user_settings.xml";
        korr::UserSettings settings(korr::String(file.string()));
        settings.setValue(korr::String("updates/enabled"), korr::Variant(false));
        settings.saveTo(korr::String(file.string()));
        demoFirstHome = demoHome.string() + "-first";
        std::error_code failed;
        fs::copy(demoHome, demoFirstHome, fs::copy_options::recursive, failed);
        if (failed) {
            std::printf("app_start: the demo's home could not be copied\n");
            return 2;
        }
    }
    benchmark::Initialize(&argc, argv);
    // The backdrop that shows where a window has not drawn yet.
    Display* backdrop = XOpenDisplay(nullptr);
    if (backdrop)
        showBackdrop(backdrop);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double program = reporter.seconds["BM_ProgramToMainFrame/iterations:1/real_time"];
    const double minimal = reporter.seconds["BM_MinimalWxProgram/iterations:1/real_time"];
    if (program > 0 && minimal > 0)
        std::printf("txv4 to its main frame / minimal wx program: %.2f (aim at most 2)\n",
                    program / minimal);
    const double demo = reporter.seconds["BM_DemoToMainFrame/iterations:1/real_time"];
    if (demo > 0 && minimal > 0)
        std::printf("demo: txv4 to its main frame %.0f ms / minimal wx program: %.2f (aim at "
                    "most 3)\n",
                    demo * 1000.0, demo / minimal);
    const double floor = reporter.seconds["BM_LibrariesFloor/iterations:1/real_time"];
    if (demo > 0 && floor > 0 && minimal > 0)
        std::printf("floor: an empty program with txv4's libraries %.0f ms; txv4's own part of "
                    "the demo's start (to its main frame and exit, less the floor) %.0f ms / "
                    "minimal wx program: %.2f\n",
                    floor * 1000.0, (demo - floor) * 1000.0, (demo - floor) / minimal);
    const double minimalPaint =
        reporter.seconds["BM_MinimalToFirstPaint/iterations:1/manual_time"];
    struct Start
    {
        const char* name;
        double paint;
        double settled;
        long kilobytes;
    };
    const Start starts[] = {
        {"first start",
         reporter.seconds["BM_DemoFirstStartToFirstPaint/iterations:1/manual_time"],
         demoFirstSettledSeconds, demoFirstResidentKilobytes},
        {"later start", reporter.seconds["BM_DemoToFirstPaint/iterations:1/manual_time"],
         demoSettledSeconds, demoResidentKilobytes}};
    for (const Start& start : starts) {
        if (start.paint > 0 && minimalPaint > 0)
            std::printf("demo, %s: first paint of the main frame %.0f ms / minimal wx program "
                        "%.0f ms: %.2f\n",
                        start.name, start.paint * 1000.0, minimalPaint * 1000.0,
                        start.paint / minimalPaint);
        if (start.settled > 0 && minimalSettledSeconds > 0)
            std::printf("demo, %s: main frame painted with its layout (settled) %.0f ms / "
                        "minimal wx program %.0f ms: %.2f (aim at most 3)\n",
                        start.name, start.settled * 1000.0, minimalSettledSeconds * 1000.0,
                        start.settled / minimalSettledSeconds);
        // Resident memory at idle, three seconds after the picture settled.
        if (start.kilobytes > 0 && minimalResidentKilobytes > 0)
            std::printf("demo, %s: resident memory at idle %.1f MB (aim at most 150) / minimal "
                        "wx program %.1f MB: %.2f\n",
                        start.name, double(start.kilobytes) / 1024.0,
                        double(minimalResidentKilobytes) / 1024.0,
                        double(start.kilobytes) / double(minimalResidentKilobytes));
    }
    if (backdrop)
        XCloseDisplay(backdrop);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    fs::remove_all(demoHome, ignored);
    fs::remove_all(demoFirstHome, ignored);
    return 0;
}
