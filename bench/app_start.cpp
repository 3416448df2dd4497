// Start-up cost: `txv4` from exec until its main frame shows, then closed by
// the window manager's close request (WM_DELETE_WINDOW) until it exits,
// beside a minimal wxWidgets program (this one, started with "--minimal")
// that shows a frame and closes it at its first idle time. One run of each on
// the display given; the ratio of the two is printed (aim: at most 2).
#include "RatioReporter.h"
#include "app/settings/UserSettings.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>

// Last: the X headers' macros would change the headers after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

// Shows a frame and closes it at the first idle time.
class MinimalApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "minimal", wxDefaultPosition, wxSize(800, 600));
        frame->Show();
        Bind(wxEVT_IDLE, [frame](wxIdleEvent&) { frame->Close(); });
        return true;
    }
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

// Waits for the program's main frame and sends it the close request; false
// when none showed within a minute.
bool closeMainWindow(pid_t pid)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window window = 0;
    for (int i = 0; i < 60000 && !window; ++i) {
        window = findMainWindow(display, pid);
        if (!window)
            usleep(1000);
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

// Runs the program with the user folders in `home` (closing its main frame
// once it shows, with `closeFrame`); its exit code.
int runChild(const char* path, std::vector<std::string> arguments, bool closeFrame)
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
    const int spawned = posix_spawn(&pid, path, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    if (closeFrame && !closeMainWindow(pid))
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
    runOnce(state, KORR_TXV4_PATH, {}, true);
}
BENCHMARK(BM_ProgramToMainFrame)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MinimalWxProgram(benchmark::State& state)
{
    runOnce(state, selfPath.c_str(), {"--minimal"}, false);
}
BENCHMARK(BM_MinimalWxProgram)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--minimal") == 0) {
        wxApp::SetInstance(new MinimalApp);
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
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double program = reporter.seconds["BM_ProgramToMainFrame/iterations:1/real_time"];
    const double minimal = reporter.seconds["BM_MinimalWxProgram/iterations:1/real_time"];
    if (program > 0 && minimal > 0)
        std::printf("txv4 to its main frame / minimal wx program: %.2f (aim at most 2)\n",
                    program / minimal);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return 0;
}
