#pragma once
// Drives the running program from this process the way a user does, and
// looks at it the way a user does.
//
// Input is real input only: pointer moves, button presses and key presses
// that the X server's test extension (XTest) makes as if they came from the
// devices; the program cannot tell them from a user's. Nothing else reaches
// the program: no call, no event sent to one of its windows. The test
// display has no window manager, so the driver plays the two parts of one
// that a user relies on: the window clicked into takes the keyboard focus
// (click to focus), and a window given a new size or place takes it (the
// main frame is given the size a user would drag it to).
//
// What the program shows comes from its observer (UiObserver.h): the
// program, started with "KORR_UI_OBSERVER" naming a folder of the test's,
// writes an account of its windows, menus and simulated ECU there whenever
// the test asks. Window titles also come from the X server; screenshots are
// the screen's pixels.
//
// Main thread only. Include last: the X headers' macros would change the
// headers after them.
#include "app/startup/tests/RunProgram.h"
#include "core/foundation/json/JsonValue.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <wx/image.h>

#include "app/startup/tests/gui/MainWindowDriver.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>

namespace userwalk {

namespace fs = std::filesystem;
using korr::JsonValue;
using Clock = std::chrono::steady_clock;

// ---- The account ----------------------------------------------------------

struct Rect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
    bool contains(int px, int py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    bool operator==(const Rect&) const = default;
    std::string text() const
    {
        return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
               "+" + std::to_string(y);
    }
};

inline const JsonValue* memberOf(const JsonValue& value, std::string_view key)
{
    if (!value.isObject())
        return nullptr;
    const auto found = value.find(key);
    return found == value.members().end() ? nullptr : &found->value;
}

inline std::string textOf(const JsonValue& value, std::string_view key)
{
    const JsonValue* member = memberOf(value, key);
    return member && member->isString() ? member->string() : std::string();
}

inline double numberOf(const JsonValue& value, std::string_view key)
{
    const JsonValue* member = memberOf(value, key);
    return member && member->isNumber() ? member->number().asDouble() : 0;
}

inline bool flagOf(const JsonValue& value, std::string_view key)
{
    return numberOf(value, key) != 0;
}

inline const JsonValue::Elements& arrayOf(const JsonValue& value, std::string_view key)
{
    static const JsonValue::Elements none;
    const JsonValue* member = memberOf(value, key);
    return member && member->isArray() ? member->elements() : none;
}

inline Rect rectOf(const JsonValue& value, std::string_view key = "screen")
{
    const JsonValue::Elements& v = arrayOf(value, key);
    if (v.size() != 4)
        return {};
    return {int(v[0].number().asDouble()), int(v[1].number().asDouble()),
            int(v[2].number().asDouble()), int(v[3].number().asDouble())};
}

// The window's class (without namespaces) is `name`.
inline bool isType(const JsonValue& window, std::string_view name)
{
    const std::string type = textOf(window, "type");
    if (type.size() < name.size() || type.compare(type.size() - name.size(), name.size(), name))
        return false;
    return type.size() == name.size() || type[type.size() - name.size() - 1] == ':';
}

// One window of the account, with its top-level window and its parent.
struct Found
{
    const JsonValue* window = nullptr;
    const JsonValue* top = nullptr;
    const JsonValue* parent = nullptr;
};

// One account of what the program shows. Copies share the document.
class Ui
{
public:
    explicit Ui(std::shared_ptr<const JsonValue> root) : root_(std::move(root))
    {
        for (const JsonValue& top : arrayOf(*root_, "windows"))
            collect(top, top, nullptr);
    }

    const JsonValue& root() const { return *root_; }
    const std::vector<Found>& windows() const { return windows_; }
    const JsonValue::Elements& topWindows() const { return arrayOf(*root_, "windows"); }
    const JsonValue::Elements& nativeWindows() const { return arrayOf(*root_, "native"); }
    const JsonValue::Elements& menus() const { return arrayOf(*root_, "menus"); }
    const JsonValue::Elements& menuBar() const { return arrayOf(*root_, "menuBar"); }

    std::vector<Found> findAll(const std::function<bool(const JsonValue&)>& match) const
    {
        std::vector<Found> found;
        for (const Found& f : windows_)
            if (match(*f.window))
                found.push_back(f);
        return found;
    }
    std::optional<Found> find(const std::function<bool(const JsonValue&)>& match) const
    {
        for (const Found& f : windows_)
            if (match(*f.window))
                return f;
        return std::nullopt;
    }
    std::optional<Found> findType(std::string_view type) const
    {
        return find([&](const JsonValue& w) { return isType(w, type); });
    }
    // The first window of that type below `top` whose label is `label`.
    std::optional<Found> findIn(const JsonValue& top, std::string_view type,
                                std::string_view label) const
    {
        for (const Found& f : windows_)
            if (f.top == &top && isType(*f.window, type) &&
                (label.empty() || textOf(*f.window, "label") == label))
                return f;
        return std::nullopt;
    }
    const JsonValue* topOfType(std::string_view type) const
    {
        for (const JsonValue& top : topWindows())
            if (isType(top, type))
                return &top;
        return nullptr;
    }
    const JsonValue* mainFrame() const { return topOfType("AppMainFrame"); }
    // What the state pane of that class shows; empty without one.
    std::string pane(std::string_view type) const
    {
        const std::optional<Found> found = findType(type);
        return found ? textOf(*found->window, "pane") : std::string();
    }
    // Whether a shown window of the program (its own or the toolkit's)
    // shows `text` as a label or a message.
    bool shows(std::string_view text) const
    {
        for (const Found& f : windows_)
            if (textOf(*f.window, "label").find(text) != std::string::npos)
                return true;
        for (const JsonValue& native : nativeWindows())
            for (const JsonValue& widget : arrayOf(native, "widgets"))
                if (textOf(widget, "text").find(text) != std::string::npos)
                    return true;
        return false;
    }
    // The simulated ECU's bytes from `address` on; empty when they are not
    // all in one region of the account.
    std::vector<std::uint8_t> ecuBytes(std::uint32_t address, std::uint32_t size) const
    {
        const JsonValue* ecu = memberOf(*root_, "ecu");
        if (!ecu)
            return {};
        for (const JsonValue& region : arrayOf(*ecu, "regions")) {
            const auto start = std::uint32_t(numberOf(region, "start"));
            const auto length = std::uint32_t(numberOf(region, "size"));
            const std::string hex = textOf(region, "bytes");
            if (address < start || address + size > start + length ||
                hex.size() < std::size_t(length) * 2)
                continue;
            std::vector<std::uint8_t> bytes(size);
            for (std::uint32_t i = 0; i < size; ++i)
                bytes[i] = std::uint8_t(
                    std::stoi(hex.substr(std::size_t(address - start + i) * 2, 2), nullptr, 16));
            return bytes;
        }
        return {};
    }

    // What a user sees, in a few lines, for the failure messages: every
    // shown window with its title and what it shows besides its grids (the
    // labels, buttons with their state, ticks, texts), the toolkit's own
    // windows and the open menus.
    std::string seen() const
    {
        std::string out;
        for (const JsonValue& top : topWindows()) {
            out += "\n  window \"" + textOf(top, "title") + "\" (" + textOf(top, "type") + ") " +
                   rectOf(top).text() + ":";
            if (isType(top, "AppMainFrame")) {
                out += statusText();
                continue;
            }
            std::string shown;
            for (const Found& f : windows_) {
                if (f.top != &top || f.window == &top)
                    continue;
                const JsonValue& w = *f.window;
                std::string part = textOf(w, "label");
                if (memberOf(w, "value"))
                    part += "[" + textOf(w, "value") + "]";
                if (memberOf(w, "checked"))
                    part += flagOf(w, "checked") ? " (ticked)" : " (not ticked)";
                if (part.empty())
                    continue;
                if (!flagOf(w, "enabled"))
                    part += " (disabled)";
                shown += " \"" + part + "\"";
            }
            out += shown.substr(0, 600);
        }
        for (const JsonValue& native : nativeWindows()) {
            out += "\n  toolkit window \"" + textOf(native, "title") + "\":";
            for (const JsonValue& widget : arrayOf(native, "widgets"))
                if (!textOf(widget, "text").empty())
                    out += " " + textOf(widget, "kind") + " \"" + textOf(widget, "text") + "\"" +
                           (flagOf(widget, "enabled") ? "" : " (disabled)");
        }
        for (const JsonValue& menu : menus()) {
            out += "\n  menu:";
            for (const JsonValue& item : arrayOf(menu, "items"))
                if (!textOf(item, "text").empty())
                    out += " \"" + textOf(item, "text") + "\"" +
                           (flagOf(item, "enabled") ? "" : " (disabled)");
        }
        return out;
    }
    // The main frame's status bar: its status text and panes.
    std::string statusText() const
    {
        std::string out;
        for (const Found& f : windows_)
            if (memberOf(*f.window, "pane") && !textOf(*f.window, "pane").empty())
                out += " [" + textOf(*f.window, "pane") + "]";
        return " status bar" + out;
    }

private:
    void collect(const JsonValue& window, const JsonValue& top, const JsonValue* parent)
    {
        windows_.push_back({&window, &top, parent});
        for (const JsonValue& child : arrayOf(window, "children"))
            collect(child, top, &window);
    }

    std::shared_ptr<const JsonValue> root_;
    std::vector<Found> windows_;
};

// ---- Real input -------------------------------------------------------------

// The X server's test extension, from its library (its development headers
// are not needed for three calls).
class XInput
{
public:
    explicit XInput(Display* display) : display_(display)
    {
        void* library = korr::platform::loadLibrary("libXtst.so.6");
        using korr::platform::bindSymbol;
        ok_ = display_ && library && bindSymbol(library, "XTestFakeMotionEvent", motion_) &&
              bindSymbol(library, "XTestFakeButtonEvent", button_) &&
              bindSymbol(library, "XTestFakeKeyEvent", key_);
    }
    bool available() const { return ok_; }

    void moveTo(int x, int y)
    {
        motion_(display_, -1, x, y, CurrentTime);
        settle();
    }
    void button(unsigned number, bool down)
    {
        button_(display_, number, down, CurrentTime);
        settle();
    }
    void click(int x, int y, unsigned number = 1)
    {
        moveTo(x, y);
        // A person's hand rests a moment between moving and pressing.
        pause(60);
        button(number, true);
        pause(30);
        button(number, false);
    }
    // A key by its X name ("Return", "Down", "a"), with modifier names
    // before it ("ctrl+a", "shift+Tab").
    bool key(const std::string& combination)
    {
        std::vector<KeyCode> held;
        std::size_t start = 0;
        for (;;) {
            const std::size_t plus = combination.find('+', start + 1);
            std::string name = combination.substr(start, plus - start);
            if (name == "ctrl")
                name = "Control_L";
            else if (name == "shift")
                name = "Shift_L";
            else if (name == "alt")
                name = "Alt_L";
            const KeySym symbol = XStringToKeysym(name.c_str());
            const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
            if (!code)
                return false;
            held.push_back(code);
            if (plus == std::string::npos)
                break;
            start = plus + 1;
        }
        for (const KeyCode code : held)
            press(code, true);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            press(*it, false);
        return true;
    }
    // A modifier ("ctrl", "shift") held down or let go, for a click with it.
    bool hold(const std::string& modifier, bool down)
    {
        const KeySym symbol = XStringToKeysym(modifier == "ctrl" ? "Control_L" : "Shift_L");
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        if (!code)
            return false;
        press(code, down);
        return true;
    }
    // Types the text key by key as a keyboard with the server's layout
    // does: a character on a key's shifted level with Shift held.
    bool type(std::string_view text)
    {
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        for (const char c : text) {
            const KeySym symbol = c == ' ' ? XK_space : KeySym(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(display_, symbol);
            if (!code)
                return false;
            const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
            if (shifted)
                press(shift, true);
            press(code, true);
            press(code, false);
            if (shifted)
                press(shift, false);
            // Typing speed: ten characters a second or so.
            pause(70);
        }
        return true;
    }

    // Presses or releases one key by its X name ("Control_L"), as a hand
    // that holds a key down while it presses others.
    bool holdKey(const std::string& name, bool down)
    {
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
        if (!code)
            return false;
        press(code, down);
        return true;
    }

private:
    void press(KeyCode code, bool down)
    {
        key_(display_, code, down, CurrentTime);
        settle();
        pause(15);
    }
    void settle() { XSync(display_, False); }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    Display* display_;
    bool ok_ = false;
    int (*motion_)(Display*, int, int, int, unsigned long) = nullptr;
    int (*button_)(Display*, unsigned, int, unsigned long) = nullptr;
    int (*key_)(Display*, unsigned, int, unsigned long) = nullptr;
};

// ---- The screen ----------------------------------------------------------------

// The screen's pixels in `area` (RGB, row by row), read from the server;
// empty when the area is not on the screen.
inline std::vector<std::uint8_t> screenPixels(Display* display, const Rect& area)
{
    std::vector<std::uint8_t> rgb;
    if (area.empty())
        return rgb;
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                              unsigned(area.width), unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
        return rgb;
    // Written through a plain pointer, and read straight from the image's
    // rows in the usual 32-bit form: the tests are built without
    // optimisation, where a vector's push_back per byte and a call per
    // pixel made these reads most of a walk's processor time.
    rgb.resize(std::size_t(area.width) * std::size_t(area.height) * 3);
    std::uint8_t* out = rgb.data();
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                       image->blue_mask == 0xFF;
    for (int y = 0; y < area.height; ++y) {
        if (plain) {
            const auto* row =
                reinterpret_cast<const std::uint8_t*>(image->data) + std::ptrdiff_t(y) * image->bytes_per_line;
            for (const std::uint8_t* end = row + std::ptrdiff_t(area.width) * 4; row != end; row += 4) {
                *out++ = row[2];
                *out++ = row[1];
                *out++ = row[0];
            }
            continue;
        }
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            *out++ = std::uint8_t((pixel & image->red_mask) >> 16);
            *out++ = std::uint8_t((pixel & image->green_mask) >> 8);
            *out++ = std::uint8_t(pixel & image->blue_mask);
        }
    }
    XDestroyImage(image);
    return rgb;
}

// Saves the screen's pixels in `area` as a PNG file; false when nothing
// was written.
inline bool saveScreen(Display* display, const Rect& area, const fs::path& path)
{
    std::vector<std::uint8_t> rgb = screenPixels(display, area);
    if (rgb.empty())
        return false;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(area.width, area.height, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    fs::create_directories(path.parent_path());
    return image.SaveFile(path.string(), wxBITMAP_TYPE_PNG);
}

// How many pixels of `area` are within `tolerance` (summed over the three
// channels) of the colour "#rrggbb".
inline int pixelsNear(Display* display, const Rect& area, const std::string& colour, int tolerance)
{
    if (colour.size() != 7 || colour[0] != '#')
        return 0;
    const int r = std::stoi(colour.substr(1, 2), nullptr, 16);
    const int g = std::stoi(colour.substr(3, 2), nullptr, 16);
    const int b = std::stoi(colour.substr(5, 2), nullptr, 16);
    const std::vector<std::uint8_t> rgb = screenPixels(display, area);
    int count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (std::abs(rgb[i] - r) + std::abs(rgb[i + 1] - g) + std::abs(rgb[i + 2] - b) <= tolerance)
            ++count;
    return count;
}

// ---- The program ----------------------------------------------------------------

// The program started on the demo in a fresh home folder, as scripts/run
// starts it: the demo's set-up first, then the program.
class Program
{
public:
    Program() = default;
    ~Program()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            korr::testing::waitForProgram(pid_);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const fs::path& home() const { return home_.path(); }
    fs::path dataFolder() const { return home() / "data" / "KORR" / "TXv4"; }
    fs::path errorsPath() const { return home() / "stderr.txt"; }
    Display* display() const { return display_.get(); }
    XInput& input() { return *input_; }
    pid_t pid() const { return pid_; }

    // The demo prepared and the program started with the observer on.
    // `prepare` changes the prepared home before the start. An error text,
    // or empty.
    std::string start(const std::function<void(Program&)>& prepare)
    {
        korr::testing::ProgramRun setup;
        setup.program = korr::testing::inBuildTree(KORR_DEMO_SETUP_PATH);
        setup.arguments = {korr::testing::inBuildTree(KORR_DEMO_FOLDER)};
        const korr::testing::ChildResult prepared = korr::testing::runProgram(home(), setup);
        if (prepared.exitCode != 0)
            return "the demo's set-up failed: " + prepared.err + prepared.out;
        if (!korr::testing::writeDocumentOnlyWorkspace(dataFolder()))
            return "the walk's workspace could not be written";
        if (prepare)
            prepare(*this);
        fs::create_directories(observerFolder());
        display_.reset(XOpenDisplay(nullptr));
        if (!display_)
            return "no display";
        input_ = std::make_unique<XInput>(display_.get());
        if (!input_->available())
            return "the X server's test extension (libXtst.so.6) is not available";
        korr::testing::ProgramRun run;
        run.display = true;
        run.environment = {"KORR_UI_OBSERVER=" + observerFolder().string()};
        pid_ = korr::testing::startProgram(home(), run, errorsPath());
        if (pid_ < 0)
            return "the program did not start";
        return {};
    }

    // The program started once more in the same home, after it ended (a
    // user's next start-up): an error text, or empty.
    std::string startAgain()
    {
        if (running())
            return "the program still runs";
        korr::testing::ProgramRun run;
        run.display = true;
        run.environment = {"KORR_UI_OBSERVER=" + observerFolder().string()};
        pid_ = korr::testing::startProgram(home(), run, errorsPath());
        ended_ = false;
        status_ = 0;
        last_.reset();
        if (pid_ < 0)
            return "the program did not start again";
        return {};
    }

    // Whether the program still runs; once it has ended, how.
    bool running()
    {
        if (ended_)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            status_ = status;
        }
        return !ended_;
    }
    std::optional<int> exitCode() const
    {
        if (!ended_ || !WIFEXITED(status_))
            return std::nullopt;
        return WEXITSTATUS(status_);
    }
    // Waits up to `bound` for the end: whether it ended.
    bool waitForEnd(std::chrono::seconds bound)
    {
        return korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return !running();
            },
            bound);
    }
    // How the program ended, with its crash report and the end of its
    // error output.
    std::string ending() const
    {
        std::string out;
        if (!ended_)
            out = "the program still runs";
        else if (WIFEXITED(status_))
            out = "the program ended with exit code " + std::to_string(WEXITSTATUS(status_));
        else if (WIFSIGNALED(status_))
            out = "the program was ended by signal " + std::to_string(WTERMSIG(status_));
        for (const fs::path& report : crashReports())
            out += "\ncrash report " + report.string() + ":\n" +
                   korr::testing::readFile(report / "stack.txt").substr(0, 3000);
        std::string errors = korr::testing::readFile(errorsPath());
        if (errors.size() > 4000)
            errors = "..." + errors.substr(errors.size() - 4000);
        return out + "\nits error output:\n" + errors;
    }
    // The crash report folders the program left.
    std::vector<fs::path> crashReports() const
    {
        std::vector<fs::path> reports;
        std::error_code error;
        const fs::path folder = dataFolder() / "crashes";
        for (auto it = fs::directory_iterator(folder, error);
             !error && it != fs::directory_iterator(); it.increment(error))
            reports.push_back(it->path());
        return reports;
    }

    // One account of what the program shows now; none when the program
    // ended or gave none within `bound`.
    std::optional<Ui> ask(std::chrono::seconds bound = std::chrono::seconds(60))
    {
        const fs::path question = observerFolder() / "ask";
        korr::testing::writeFile(question, "");
        const auto until = Clock::now() + bound;
        std::error_code error;
        while (fs::exists(question, error)) {
            if (!running() || Clock::now() > until)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        auto root = std::make_shared<JsonValue>();
        if (root->parse(korr::testing::readFile(observerFolder() / "ui.json")).code !=
            korr::parsers::ErrorCode{})
            return std::nullopt;
        last_.emplace(root);
        return last_;
    }
    // Asks until `condition` holds of an account, `bound` at most: the
    // account it held of, or none (lastSeen() then tells what was shown).
    std::optional<Ui> waitFor(const std::function<bool(const Ui&)>& condition,
                              std::chrono::seconds bound = std::chrono::seconds(60))
    {
        const auto until = Clock::now() + bound;
        for (;;) {
            const std::optional<Ui> ui = ask(bound);
            if (ui && condition(*ui))
                return ui;
            if (!running() || Clock::now() > until)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // The last account's picture of the screen, or how the program ended.
    std::string lastSeen()
    {
        if (!running())
            return ending();
        return last_ ? "the user saw:" + last_->seen() : "the program showed nothing yet";
    }

    // ---- The window manager's part ----

    // The program's X window shown at that place and size (a top-level
    // window or a menu) with that title (any title when none is given; two
    // windows may share a place); 0 when none is.
    Window windowAt(const Rect& place, const std::optional<std::string>& named = std::nullopt)
    {
        const korr::testing::XErrorsIgnored gone;
        for (const Window window : korr::testing::shownWindows(display(), pid_))
            if (geometry(window) == place && (!named || title(window) == *named))
                return window;
        return 0;
    }
    // The top-most window of the screen at the point: what a click there
    // lands on.
    Window topWindowAt(int x, int y)
    {
        Window child = 0;
        int dx = 0;
        int dy = 0;
        XTranslateCoordinates(display(), DefaultRootWindow(display()), DefaultRootWindow(display()),
                              x, y, &dx, &dy, &child);
        return child;
    }
    Rect geometry(Window window)
    {
        const korr::testing::XErrorsIgnored gone;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display(), window, &attributes))
            return {};
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &x, &y,
                              &child);
        return {x, y, attributes.width, attributes.height};
    }
    // Gives the keyboard to the window, as a window manager does for the
    // window a user clicks into or that has just opened.
    void focus(Window window)
    {
        const korr::testing::XErrorsIgnored gone;
        XSetInputFocus(display(), window, RevertToPointerRoot, CurrentTime);
        XSync(display(), False);
    }
    // Places and sizes the window as a window manager does at a user's
    // drag, until the program has taken the new size.
    bool place(Window window, const Rect& to)
    {
        XMoveResizeWindow(display(), window, to.x, to.y, unsigned(to.width), unsigned(to.height));
        XSync(display(), False);
        return korr::testing::waitUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return korr::testing::opaqueRegionSize(display(), window) ==
                       std::pair<long, long>(to.width, to.height);
            },
            std::chrono::seconds(30));
    }
    // The title the window shows (WM_NAME).
    std::string title(Window window)
    {
        const korr::testing::XErrorsIgnored gone;
        char* name = nullptr;
        std::string text;
        if (XFetchName(display(), window, &name) && name) {
            text = name;
            XFree(name);
        }
        return text;
    }

private:
    fs::path observerFolder() const { return home() / "observer"; }

    struct DisplayClose
    {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    korr::testing::TempDir home_;
    std::unique_ptr<Display, DisplayClose> display_;
    std::unique_ptr<XInput> input_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::optional<Ui> last_;
};

} // namespace userwalk
