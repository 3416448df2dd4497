#pragma once
// Drives the program's main window from outside, as the user and the window
// manager do: finds the child's main frame on the test display, sends it
// the window manager's close request (WM_DELETE_WINDOW, what the close box
// does) or chooses File > Exit with key events (xdotool), and waits for the
// child to end.
#include "app/startup/tests/RunProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace korr::testing {

// The 32-bit values (at most `most`) of a window's property of that type;
// empty when the window has no such property.
inline std::vector<unsigned long> property32(Display* display, Window window, Atom property,
                                             Atom type, long most)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, most, False, type, &actualType, &format,
                           &items, &after, &data) == Success &&
        data) {
        if (format == 32) {
            const auto* first = reinterpret_cast<const unsigned long*>(data);
            values.assign(first, first + items);
        }
        XFree(data);
    }
    return values;
}

// The `count` values of a window's CARDINAL property; empty when the window
// has no such property or holds another number of values.
inline std::vector<unsigned long> cardinalProperty(Display* display, Window window, Atom property,
                                                   long count)
{
    std::vector<unsigned long> values = property32(display, window, property, XA_CARDINAL, count);
    if (values.size() != static_cast<std::size_t>(count))
        values.clear();
    return values;
}

// The process id the window names (_NET_WM_PID), or 0.
inline unsigned long windowPid(Display* display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const std::vector<unsigned long> pid = cardinalProperty(display, window, pidAtom, 1);
    return pid.empty() ? 0 : pid[0];
}

// Whether a window title is the program's: "TXv4", or the main frame's
// "TXv4 <version>" and "<calibration> - TXv4 <version>".
inline bool isProgramTitle(const std::string& name)
{
    return name == "TXv4" || name.rfind("TXv4 ", 0) == 0 ||
           name.find(" - TXv4 ") != std::string::npos;
}

// The largest shown window titled as the program of the process (the splash
// is smaller than the main frame), or 0.
inline Window findMainWindow(Display* display, pid_t pid)
{
    Window best = 0;
    long bestArea = 0;
    const std::function<void(Window)> visit = [&](Window window) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            XWindowAttributes attributes;
            if (isProgramTitle(name) && windowPid(display, window) == (unsigned long)pid &&
                XGetWindowAttributes(display, window, &attributes) &&
                attributes.map_state == IsViewable) {
                const long area = long(attributes.width) * attributes.height;
                if (area > bestArea) {
                    bestArea = area;
                    best = window;
                }
            }
            XFree(name);
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                visit(children[i]);
            if (children)
                XFree(children);
        }
    };
    visit(DefaultRootWindow(display));
    return best;
}

// Looks for a window until `look` finds one, fifty times a second at most
// (each look asks the server about every window) and a minute at most; 0
// when none was found.
inline Window waitForWindow(const std::function<Window()>& look)
{
    Window found = 0;
    waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            found = look();
            return found != 0;
        },
        std::chrono::seconds(60));
    return found;
}

// Waits (a minute at most) until the child shows its main frame (at its
// first size, 800 pixels wide); 0 when it did not.
inline Window waitForMainWindow(Display* display, pid_t pid)
{
    return waitForWindow([&]() -> Window {
        const Window found = findMainWindow(display, pid);
        XWindowAttributes attributes;
        return found && XGetWindowAttributes(display, found, &attributes) && attributes.width >= 800
                   ? found
                   : 0;
    });
}

// The size of the window's opaque region (_NET_WM_OPAQUE_REGION), which
// GTK writes in the same layout pass that gives the frame a new size (the
// program takes its size there); 0 by 0 without one.
inline std::pair<long, long> opaqueRegionSize(Display* display, Window window)
{
    static const Atom regionAtom = XInternAtom(display, "_NET_WM_OPAQUE_REGION", False);
    const std::vector<unsigned long> region = cardinalProperty(display, window, regionAtom, 4);
    if (region.empty())
        return {0, 0};
    return {long(region[2]), long(region[3])};
}

// The window manager's close request, as the close box sends it.
inline void sendCloseRequest(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The shown top-level windows of the process (its open menus among them).
inline std::vector<Window> shownWindows(Display* display, pid_t pid)
{
    std::vector<Window> shown;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (windowPid(display, children[i]) == (unsigned long)pid &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            shown.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return shown;
}

// While it lives, X errors of this process's own requests are ignored (the
// handler before it comes back at its end): a window the child destroys
// between the listing of the windows and a question about it answers
// BadWindow, which Xlib's own handler would end the test with.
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

// Whether the window says it is a dialog (a message box among them) to the
// window manager (_NET_WM_WINDOW_TYPE).
inline bool isDialogWindow(Display* display, Window window)
{
    static const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    static const Atom dialogAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    const std::vector<unsigned long> types = property32(display, window, typeAtom, XA_ATOM, 16);
    return std::find(types.begin(), types.end(), dialogAtom) != types.end();
}

// A shown dialog of the process, waiting up to a minute; 0 when none showed.
inline Window waitForDialog(Display* display, pid_t pid)
{
    return waitForWindow([&]() -> Window {
        for (Window w : shownWindows(display, pid))
            if (isDialogWindow(display, w))
                return w;
        return 0;
    });
}

// Waits (a minute at most) until the process no longer shows the window;
// false when it still does.
inline bool waitUntilGone(Display* display, pid_t pid, Window window)
{
    return waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::vector<Window> shown = shownWindows(display, pid);
            return std::find(shown.begin(), shown.end(), window) == shown.end();
        },
        std::chrono::seconds(60));
}

// A top-level window of the process shown after `before` was taken (a menu,
// a message box), waiting up to a minute; 0 when none showed.
inline Window waitForNewWindow(Display* display, pid_t pid, const std::vector<Window>& before)
{
    return waitForWindow([&]() -> Window {
        Window found = 0;
        for (Window w : shownWindows(display, pid))
            if (std::find(before.begin(), before.end(), w) == before.end())
                found = w;
        return found;
    });
}

// Runs xdotool with `arguments` (keys that open a menu or a submenu), then
// waits for the window they open; 0 when xdotool failed or nothing showed.
inline Window xdotoolOpeningWindow(Display* display, pid_t pid, const std::string& arguments)
{
    const std::vector<Window> before = shownWindows(display, pid);
    if (std::system(("xdotool " + arguments).c_str()) != 0)
        return 0;
    return waitForNewWindow(display, pid, before);
}

// File > Exit from the keyboard: the window takes the focus, Alt+F opens
// the File menu and, once it shows, X (Exit's mnemonic) chooses Exit.
inline bool chooseFileExit(Display* display, pid_t pid, Window window)
{
    const std::string focus = "windowfocus --sync " + std::to_string(window);
    return xdotoolOpeningWindow(display, pid, focus + " key alt+f") != 0 &&
           std::system("xdotool key x") == 0;
}

// Waits for the child; -1 when it did not end within the wait (it is then
// killed).
inline int waitForEnd(pid_t pid)
{
    int status = 0;
    bool ended = false;
    waitUntil(
        [&] {
            const pid_t got = waitpid(pid, &status, WNOHANG);
            ended = got == pid;
            return ended;
        },
        std::chrono::seconds(60));
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace korr::testing
