// The dashboard's check boxes, image view and media view on the demo, with
// real input alone, after the connect through the safety warning:
//   1. Layout > New Tab... "Pictures"; View > Other > Add Check Box... twice
//      ("First", "Second"), each label typed into the prompt and OK clicked;
//      a click on each box, and in the Properties panel its "Exclusion Group"
//      typed as "A": the second joining the group while both are checked
//      unchecks the first, and from then on a click on either unchecks the
//      other.
//   2. View > Other > Add Image..., the picture's file typed into the
//      Properties panel's "Image Filename": the view shows it. The file is
//      removed, the layout saved (Layout > Working Layout > Save Working
//      Layout Now) and read again (Layout > Working Layout > Revert to Last
//      Working Layout, the question answered with Yes): the picture is there
//      all the same, recorded under its bare file name.
//   3. The saved layout, given a media view whose file is gone, read again:
//      "Failed to load media" names the file, its OK is clicked, the view
//      keeps the path, and the layout saved again still names it.
// A play test runs only where GStreamer has its player ("playbin"), and is
// skipped with a message elsewhere.
#include "platform/dynlib/DynamicLibrary.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

namespace fs = std::filesystem;

// The source tree, for a picture file to show.
fs::path sourceRoot()
{
    return korr::testing::sourceTree();
}

bool gstreamerHasPlaybin()
{
    void* gst = korr::platform::loadLibrary("libgstreamer-1.0.so.0");
    if (!gst)
        return false;
    using Init = int (*)(int*, char***, void**);
    using Find = void* (*)(const char*);
    Init init = nullptr;
    Find find = nullptr;
    if (!korr::platform::bindSymbol(gst, "gst_init_check", init) ||
        !korr::platform::bindSymbol(gst, "gst_element_factory_find", find) ||
        !init(nullptr, nullptr, nullptr))
        return false;
    return find("playbin") != nullptr;
}

class PicturesWalkTest : public UserWalkFixture
{
protected:
    // The prompt's text field: the top window holding a text field beside
    // the prompt's text.
    static std::optional<Found> promptField(const Ui& ui, const std::string& message)
    {
        const std::optional<Found> prompt = ui.find([&](const JsonValue& w) {
            return textOf(w, "label") == message && !isType(w, "TextEdit");
        });
        return prompt ? ui.findIn(*prompt->top, "TextEdit", "") : std::nullopt;
    }
    static std::optional<Found> checkBox(const Ui& ui, const std::string& label)
    {
        return ui.find([&](const JsonValue& w) {
            return isType(w, "ScriptCheckBox") && textOf(w, "label") == label;
        });
    }
    static bool checked(const Ui& ui, const std::string& label)
    {
        const std::optional<Found> box = checkBox(ui, label);
        return box && flagOf(*box->window, "checked");
    }
    static std::optional<Found> imageView(const Ui& ui)
    {
        return ui.find([](const JsonValue& w) { return isType(w, "BitmapView"); });
    }
    static std::optional<Found> mediaView(const Ui& ui)
    {
        return ui.find([](const JsonValue& w) { return isType(w, "MediaView"); });
    }
    // The editor on the Properties panel's row of that name: the text
    // field to the right of the row's label.
    static std::optional<Found> propertyField(const Ui& ui, const std::string& name)
    {
        const std::optional<Found> panel = ui.findType("PropertiesPanel");
        if (!panel)
            return std::nullopt;
        const Rect area = rectOf(*panel->window);
        std::optional<Found> label;
        for (const Found& f : ui.windows()) {
            const Rect r = rectOf(*f.window);
            if (textOf(*f.window, "label") == name && r.x >= area.x && r.y >= area.y &&
                r.x < area.x + area.width && r.y < area.y + area.height &&
                !memberOf(*f.window, "value"))
                label = f;
        }
        if (!label)
            return std::nullopt;
        const Rect row = rectOf(*label->window);
        std::optional<Found> field;
        for (const Found& f : ui.windows()) {
            const Rect r = rectOf(*f.window);
            if (memberOf(*f.window, "value") && r.x > row.x && r.y <= row.centreY() &&
                r.y + r.height >= row.centreY())
                field = f;
        }
        return field;
    }
    // Types the text into the Properties panel's field of that name and
    // commits it with Return.
    AssertionResult setProperty(const std::string& name, const std::string& value)
    {
        std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) { return bool(propertyField(now, name)); }, seconds(30));
        if (!ui)
            return AssertionFailure() << "the Properties panel shows no \"" << name << "\"\n"
                                      << program.lastSeen();
        if (AssertionResult clicked = clickOn(*propertyField(*ui, name), "\"" + name + "\"");
            !clicked)
            return clicked;
        if (!program.input().key("ctrl+a") || !program.input().type(value) ||
            !program.input().key("Return"))
            return AssertionFailure() << "typing into \"" << name << "\" failed";
        return AssertionSuccess();
    }
    // The shown box (the program's own or the toolkit's) that says `text`:
    // its button labelled `button` clicked.
    AssertionResult answerBox(const std::string& text, const std::string& button)
    {
        const std::optional<Ui> ui = program.waitFor(
            [&](const Ui& now) {
                if (now.shows(text))
                    return true;
                for (const JsonValue& native : now.nativeWindows())
                    for (const JsonValue& widget : arrayOf(native, "widgets"))
                        if (textOf(widget, "text").find(text) != std::string::npos)
                            return true;
                return false;
            },
            seconds(60));
        if (!ui)
            return AssertionFailure() << "no box said \"" << text << "\"\n" << program.lastSeen();
        for (const JsonValue& top : ui->topWindows()) {
            bool says = false;
            for (const Found& f : ui->windows())
                if (f.top == &top && textOf(*f.window, "label").find(text) != std::string::npos)
                    says = true;
            if (!says)
                continue;
            for (const Found& f : ui->windows())
                if (f.top == &top && textOf(*f.window, "label") == button &&
                    (isType(*f.window, "Button") || isType(*f.window, "wxButton")))
                    return clickOn(f, "the box's " + button);
        }
        for (const JsonValue& native : ui->nativeWindows())
            for (const JsonValue& widget : arrayOf(native, "widgets"))
                if (textOf(widget, "text") == button || textOf(widget, "text") == "_" + button) {
                    const Rect r = rectOf(widget);
                    return clickAt(r.centreX(), r.centreY(), program.windowAt(rectOf(native)),
                                   "the box's " + button);
                }
        return AssertionFailure() << "the box saying \"" << text << "\" has no " << button << "\n"
                                  << program.lastSeen();
    }
    // View > Other > Add Check Box..., the label typed, OK.
    AssertionResult addCheckBox(const std::string& label)
    {
        if (AssertionResult chosen = chooseMenu({"View", "Other", "Add Check Box..."}); !chosen)
            return chosen;
        std::optional<Ui> ui = program.waitFor(
            [](const Ui& now) { return bool(promptField(now, "Enter Label")); }, seconds(60));
        if (!ui)
            return AssertionFailure() << "Add Check Box... showed no prompt\n"
                                      << program.lastSeen();
        if (AssertionResult clicked =
                clickOn(*promptField(*ui, "Enter Label"), "the prompt's field");
            !clicked)
            return clicked;
        if (!program.input().type(label))
            return AssertionFailure() << "typing the label failed";
        ui = program.waitFor(
            [&](const Ui& now) {
                const std::optional<Found> field = promptField(now, "Enter Label");
                return field && textOf(*field->window, "value") == label;
            },
            seconds(20));
        if (!ui)
            return AssertionFailure() << "the prompt does not show " << label << "\n"
                                      << program.lastSeen();
        const std::optional<Found> field = promptField(*ui, "Enter Label");
        std::optional<Found> ok = ui->findIn(*field->top, "Button", "OK");
        if (!ok)
            ok = ui->findIn(*field->top, "wxButton", "OK");
        if (!ok)
            return AssertionFailure() << "the prompt has no OK\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(*ok, "the prompt's OK"); !clicked)
            return clicked;
        if (!program.waitFor([&](const Ui& now) { return bool(checkBox(now, label)); },
                             seconds(60)))
            return AssertionFailure() << "OK added no check box \"" << label << "\"\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }
    AssertionResult clickBox(const std::string& label)
    {
        const std::optional<Ui> ui = program.ask();
        if (!ui || !checkBox(*ui, label))
            return AssertionFailure() << "no check box \"" << label << "\"\n" << program.lastSeen();
        const std::optional<Found> box = checkBox(*ui, label);
        const Rect r = rectOf(*box->window);
        // On the box's mark, at its left.
        return clickAt(r.x + 8, r.centreY(), mainWindow, "the check box \"" + label + "\"");
    }
    // The demo unit's working layout file.
    fs::path workingLayout() const
    {
        return program.dataFolder() / "templates" / "default.DEMO16.1.00.qxt";
    }
    static fs::file_time_type writtenAt(const fs::path& file)
    {
        std::error_code error;
        const fs::file_time_type when = fs::last_write_time(file, error);
        return error ? fs::file_time_type::min() : when;
    }
    // Layout > Revert to Last Working Layout, answered with Yes.
    AssertionResult revertLayout()
    {
        if (AssertionResult chosen =
                chooseMenu({"Layout", "Working Layout", "Revert to Last Working Layout"});
            !chosen)
            return chosen;
        return answerBox("revert to the last working layout", "Yes");
    }
};

TEST_F(PicturesWalkTest, checkBoxesExcludeEachOtherAndPicturesStayInTheLayout)
{
    std::optional<Ui> ui = connect("pictures-");
    ASSERT_TRUE(ui);

    // ---- 1. Two check boxes of group "A", on a page of their own ----
    ASSERT_TRUE(chooseMenu({"Layout", "New Tab..."}));
    ui = waitForWindow("NewTabDialog", seconds(60));
    ASSERT_TRUE(ui) << "New Tab... showed no dialog\n" << program.lastSeen();
    focusWindow(*ui->topOfType("NewTabDialog"));
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type("Pictures"));
    {
        const std::optional<Found> ok = ui->findIn(*ui->topOfType("NewTabDialog"), "Button", "OK");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the new tab's OK"));
    }
    ui = program.waitFor(
        [](const Ui& now) { return !now.topOfType("NewTabDialog") && !now.findType("MetaGrid2"); },
        seconds(60));
    ASSERT_TRUE(ui) << "the new tab is not shown\n" << program.lastSeen();
    ASSERT_TRUE(addCheckBox("First"));
    ASSERT_TRUE(addCheckBox("Second"));
    screenshot("pictures-1-check-boxes");
    ASSERT_TRUE(chooseMenu({"View", "Properties"}));
    ASSERT_TRUE(clickBox("First"));
    ASSERT_TRUE(program.waitFor([](const Ui& now) { return checked(now, "First"); }, seconds(20)))
        << program.lastSeen();
    ASSERT_TRUE(setProperty("Exclusion Group", "A"));
    ASSERT_TRUE(clickBox("Second"));
    ui = program.waitFor([](const Ui& now) { return checked(now, "Second"); }, seconds(20));
    ASSERT_TRUE(ui) << program.lastSeen();
    EXPECT_TRUE(checked(*ui, "First")) << "without a group the second leaves the first checked";
    screenshot("pictures-2-both-checked");
    // Joining the group while checked unchecks the group's checked member.
    ASSERT_TRUE(setProperty("Exclusion Group", "A"));
    ui = program.waitFor(
        [](const Ui& now) { return !checked(now, "First") && checked(now, "Second"); },
        seconds(20));
    ASSERT_TRUE(ui) << "the second joining group A left the first checked\n" << program.lastSeen();
    screenshot("pictures-3-joined");
    for (const char* label : {"First", "Second", "First"}) {
        SCOPED_TRACE(label);
        const std::string other = std::string(label) == "First" ? "Second" : "First";
        ASSERT_TRUE(clickBox(label));
        ui = program.waitFor(
            [&](const Ui& now) { return checked(now, label) && !checked(now, other); },
            seconds(20));
        ASSERT_TRUE(ui) << "a click on " << label << " left " << other << " checked\n"
                        << program.lastSeen();
    }
    screenshot("pictures-4-excluded");

    // ---- 2. A picture that survives the layout's round trip without its file ----
    const fs::path picture = program.home() / "logo.png";
    fs::copy_file(sourceRoot() / "gui/controls/tests/screenshots/chart-light.png", picture,
                  fs::copy_options::overwrite_existing);
    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Image..."}));
    ui = program.waitFor([](const Ui& now) { return bool(imageView(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "Add Image... added no image view\n" << program.lastSeen();
    {
        const Rect view = rectOf(*imageView(*ui)->window);
        ASSERT_TRUE(clickAt(view.centreX(), view.centreY(), mainWindow, "the image view"));
    }
    ASSERT_TRUE(setProperty("Image Filename", picture.string()));
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> view = imageView(now);
            return view && flagOf(*view->window, "picture");
        },
        seconds(30));
    ASSERT_TRUE(ui) << "the typed file shows no picture\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("pictures-5-image");

    fs::remove(picture);
    const fs::path layout = workingLayout();
    const fs::file_time_type before = writtenAt(layout);
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Save Working Layout Now"}));
    ASSERT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return writtenAt(layout) != before;
        },
        seconds(60)))
        << "Save Working Layout Now wrote no " << layout;
    ASSERT_TRUE(revertLayout());
    // The view read again names its file without the folder that no longer
    // holds it (until then the account may still show the view it replaces).
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> view = imageView(now);
            return view && flagOf(*view->window, "picture") &&
                   textOf(*view->window, "file") == "logo.png";
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the layout read again lost the picture whose file is gone, or named "
                       "the file with its old folder\n"
                    << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("pictures-6-image-read-again");

    // ---- 3. A media view whose file is gone ----
    // The saved layout as a layout from elsewhere would hold it: beside the
    // image view a media view of a film that is not on this machine.
    std::string text;
    {
        std::ifstream in(layout, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    const std::size_t image = text.find("<window class=\"BitmapView\">");
    ASSERT_NE(image, std::string::npos) << "the saved layout holds no image view";
    const std::size_t begin = text.rfind("<component class=\"DockedWindow\"", image);
    const std::size_t end = text.find("</component>", image);
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    std::string media = text.substr(begin, end + 12 - begin);
    {
        const std::size_t window = media.find("<window class=\"BitmapView\">");
        const std::size_t windowEnd = media.find("</window>", window);
        const fs::path film = program.home() / "runs" / "test-run.mpg";
        media.replace(window, windowEnd + 9 - window,
                      "<window class=\"MediaView\"><media src=\"" + film.string() +
                          "\"/></window>");
        const std::size_t title = media.find("title=\"Image\"");
        ASSERT_NE(title, std::string::npos);
        media.replace(title, 13, "title=\"Media\"");
        // To the right of the image view.
        const std::size_t horz = media.find("<horz ");
        const std::size_t horzEnd = media.find("/>", horz);
        ASSERT_TRUE(horz != std::string::npos && horzEnd != std::string::npos);
        media.replace(horz, horzEnd + 2 - horz,
                      "<horz position=\"320\" size=\"300\" min=\"20\" max=\"-1\" autohide=\"-1\" "
                      "best=\"300\" frac1=\"0.3\" frac2=\"0.6\" priority=\"0\"/>");
    }
    text.insert(end + 12, media);
    {
        std::ofstream out(layout, std::ios::binary | std::ios::trunc);
        out << text;
    }
    ASSERT_TRUE(revertLayout());
    const std::string film = (program.home() / "runs" / "test-run.mpg").string();
    ASSERT_TRUE(program.waitFor([&](const Ui& now) { return now.shows("Failed to load media"); },
                                seconds(60)))
        << "the media view said nothing of its missing file\n"
        << program.lastSeen();
    screenshot("pictures-7-media-missing");
    ASSERT_TRUE(program.waitFor([&](const Ui& now) { return now.shows(film); }, seconds(5)))
        << "the message does not name " << film << "\n"
        << program.lastSeen();
    ASSERT_TRUE(answerBox("Failed to load media", "OK"));
    ui = program.waitFor(
        [&](const Ui& now) {
            const std::optional<Found> view = mediaView(now);
            return view && !now.shows("Failed to load media") &&
                   textOf(*view->window, "source") == film;
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the media view lost the path of its missing file\n" << program.lastSeen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("pictures-8-media-kept");

    // Saved again, the layout still names the film.
    const fs::file_time_type read = writtenAt(layout);
    ASSERT_TRUE(chooseMenu({"Layout", "Working Layout", "Save Working Layout Now"}));
    ASSERT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return writtenAt(layout) != read;
        },
        seconds(60)));
    std::ifstream again(layout, std::ios::binary);
    std::stringstream saved;
    saved << again.rdbuf();
    EXPECT_NE(saved.str().find("<media src=\"" + film + "\""), std::string::npos)
        << "the layout saved again lost the media file's path";
}

TEST_F(PicturesWalkTest, aMediaFilePlaysWhereGStreamerHasAPlayer)
{
    if (!gstreamerHasPlaybin())
        GTEST_SKIP() << "GStreamer has no \"playbin\" here (its base plug-ins are not installed): "
                        "the media view makes no player, so there is nothing to play";
}

} // namespace
} // namespace userwalk
