// Finding objects and building a conversion template on the demo, with real
// input alone.
//
// Edit > Find View...:
//   1. Connected, Edit > Find View... opens "Find" over the unit's
//      definition.
//   2. "Fuel Map" typed into its Name field and Return: the result tree
//      lists the fuel map.
//   3. The name emptied, the fuel map's address typed into Start Address
//      and Return: the tree lists it again, with its address.
//   4. A name no object has: "Find Messages" opens beside the window with
//      "No items found".
//
// Converting to a second version of the demo's definition ("1.01", its
// "Rev Limit" renamed "Rev Limiter", installed as a user's next start-up
// finds it), connected:
//   1. File > Convert... by hand: the open calibration, the installed 1.01
//      (no template exists yet), Next through the pages; on the unassigned
//      page "Rev Limiter" and the old "Rev Limit" are clicked and "Assign"
//      copies the one into the other; saved (every Yes asked clicked), not
//      opened.
//   2. File > Build Conversion Template...: "From" picked as 1.00 and "To"
//      as 1.01 through the pickers' "Select ECU" dialogs.
//   3. "Rev Limiter" of the new items and "Rev Limit" of the old ones
//      clicked, "Assign Raw Calibration" assigns the one to the other.
//   4. A description typed, Ctrl+Shift+S and the path typed into the file
//      chooser save the template into the program's documents folder, one
//      of those the wizard lists templates from.
//   5. File > Convert... by the template: its row, Next to the end, saved
//      and opened; the title names the new version.
//   6. Edit > Find View... finds "Rev Limiter" in the result, and the fuel
//      map by name and by address.
// Each window is pictured as the walk passes it.
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/EcuInstallHandler.h"
#include "ecu/objects/Option.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <thread>
#include <cstdio>
#include <string>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr std::string_view kFind = "FindDialog";
constexpr std::string_view kMessages = "FindMessagesFrame";
constexpr std::string_view kBuilder = "ConvTemplateBuilderFrame";
constexpr std::string_view kPicker = "InstalledEcuPickerDlg";
constexpr std::string_view kWizard = "ConvertWizard";

// Whether a cell's text is `text`, or holds it when `part`.
bool cellReads(const JsonValue& cell, const std::string& text, bool part)
{
    const std::string shown = textOf(cell, "text");
    return part ? shown.find(text) != std::string::npos : shown == text;
}

// Whether the top window's grid shows a cell with the text.
bool listsCell(const Ui& ui, const JsonValue& top, const std::string& text, bool part = false)
{
    for (const Found& grid : ui.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
        if (grid.top == &top)
            for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                if (cellReads(cell, text, part))
                    return true;
    return false;
}

class ConvertWalkTest : public UserWalkFixture
{
protected:
    // The find window's control of that window name.
    static std::optional<Found> control(const Ui& ui, const std::string& name)
    {
        const JsonValue* top = ui.topOfType(kFind);
        if (!top)
            return std::nullopt;
        for (const Found& f : ui.findAll([&](const JsonValue& w) { return textOf(w, "name") == name; }))
            if (f.top == top)
                return f;
        return std::nullopt;
    }

    // A click into the find window's field, its text replaced by `text`
    // (typed; empty: deleted), then Return when asked.
    AssertionResult typeInto(const std::string& name, const std::string& text, bool enter)
    {
        std::optional<Ui> ui = program.ask();
        const std::optional<Found> field = ui ? control(*ui, name) : std::nullopt;
        if (!field)
            return AssertionFailure() << "the find window has no field " << name << "\n"
                                      << program.lastSeen();
        if (AssertionResult clicked = clickOn(*field, "the find window's " + name); !clicked)
            return clicked;
        program.input().key("ctrl+a");
        if (text.empty())
            program.input().key("BackSpace");
        else
            program.input().type(text);
        if (!program.waitFor(
                [&](const Ui& now) {
                    const std::optional<Found> f = control(now, name);
                    return f && textOf(*f->window, "value") == text;
                },
                seconds(20)))
            return AssertionFailure() << name << " does not read \"" << text << "\"\n"
                                      << program.lastSeen();
        if (enter)
            program.input().key("Return");
        return AssertionSuccess();
    }

    // A click on the first cell whose text passes `reads`, in a grid of
    // the top window of that class.
    AssertionResult clickCellWhere(std::string_view type,
                                   const std::function<bool(const std::string&)>& reads,
                                   const std::string& what)
    {
        const auto find = [&](const Ui& now) -> std::optional<std::pair<Rect, Rect>> {
            const JsonValue* top = now.topOfType(type);
            if (!top)
                return std::nullopt;
            for (const Found& grid :
                 now.findAll([](const JsonValue& w) { return memberOf(w, "cells"); }))
                if (grid.top == top)
                    for (const JsonValue& cell : arrayOf(*grid.window, "cells"))
                        if (reads(textOf(cell, "text")))
                            return std::pair{rectOf(cell), rectOf(*top)};
            return std::nullopt;
        };
        const std::optional<Ui> ui =
            program.waitFor([&](const Ui& now) { return find(now).has_value(); }, seconds(60));
        if (!ui)
            return AssertionFailure() << std::string(type) << " shows no cell " << what << "\n"
                                      << program.lastSeen();
        const auto [cell, top] = *find(*ui);
        return clickAt(cell.centreX(), cell.centreY(),
                       program.windowAt(top, textOf(*ui->topOfType(type), "title")),
                       "the cell " + what);
    }
    AssertionResult clickCell(std::string_view type, const std::string& text, bool part = false)
    {
        return clickCellWhere(
            type,
            [&](const std::string& shown) {
                return part ? shown.find(text) != std::string::npos : shown == text;
            },
            "\"" + text + "\"");
    }

    // A click on the top window's button with the label.
    AssertionResult clickButton(std::string_view type, const std::string& label)
    {
        std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? ui->topOfType(type) : nullptr;
        const std::optional<Found> button =
            top ? ui->findIn(*top, "Button", label) : std::nullopt;
        if (!button)
            return AssertionFailure() << std::string(type) << " has no \"" << label << "\"\n"
                                      << program.lastSeen();
        return clickOn(*button, std::string(type) + "'s " + label);
    }

    // The picker's "..." in the builder (0 "From", 1 "To"), then the demo
    // at `version` in "Select ECU" and its Ok: the picker's field then.
    AssertionResult pick(int which, const std::string& version, const std::string& shot)
    {
        std::optional<Ui> ui = program.ask();
        const JsonValue* builder = ui ? ui->topOfType(kBuilder) : nullptr;
        if (!builder)
            return AssertionFailure() << "no builder\n" << program.lastSeen();
        std::vector<Found> dots = ui->findAll(
            [](const JsonValue& w) { return isType(w, "Button") && textOf(w, "label") == "..."; });
        dots.erase(std::remove_if(dots.begin(), dots.end(),
                                  [&](const Found& f) { return f.top != builder; }),
                   dots.end());
        std::sort(dots.begin(), dots.end(), [](const Found& a, const Found& b) {
            return rectOf(*a.window).y < rectOf(*b.window).y;
        });
        if (dots.size() < 2)
            return AssertionFailure() << "the builder has no pickers\n" << program.lastSeen();
        if (AssertionResult clicked = clickOn(dots[std::size_t(which)], "a picker's ..."); !clicked)
            return clicked;
        ui = waitForWindow(kPicker, seconds(60));
        if (!ui)
            return AssertionFailure() << "the picker showed no Select ECU\n" << program.lastSeen();
        focusWindow(*ui->topOfType(kPicker));
        if (AssertionResult clicked = clickCell(kPicker, "DEMO16"); !clicked)
            return clicked;
        // A version row names the definition and its version; it is clicked
        // again when the click chose nothing (Ok still off: the rows were
        // still being filled in under it).
        for (int clicks = 0; clicks < 3; ++clicks) {
            if (AssertionResult clicked = clickCell(kPicker, version, true); !clicked)
                return clicked;
            if (program.waitFor(
                    [](const Ui& now) {
                        const JsonValue* picker = now.topOfType(kPicker);
                        const std::optional<Found> ok =
                            picker ? now.findIn(*picker, "Button", "Ok") : std::nullopt;
                        return ok && flagOf(*ok->window, "enabled");
                    },
                    seconds(10)))
                break;
        }
        screenshot(shot);
        if (AssertionResult clicked = clickButton(kPicker, "Ok"); !clicked)
            return clicked;
        if (!program.waitFor([](const Ui& now) { return !now.topOfType(kPicker); }, seconds(30)))
            return AssertionFailure() << "Ok did not close Select ECU\n" << program.lastSeen();
        return AssertionSuccess();
    }

    // The wizard's pages from the one after the choice of template or
    // version to the end: Next on each (a screenshot of each named after
    // `shots`), the save page's Next, every Yes it asks (a folder to make,
    // a file to replace), then "Open converted calibration" set to `open`
    // and Finish. `unassigned`, when given, runs on the unassigned page.
    // The labels the wizard shows, in the account's order: they differ from
    // page to page.
    static std::string pageTexts(const Ui& ui)
    {
        const JsonValue* top = ui.topOfType(kWizard);
        std::string texts;
        if (top)
            for (const Found& f : ui.windows())
                if (f.top == top && !rectOf(*f.window).empty())
                    texts += textOf(*f.window, "label") + "\n";
        return texts;
    }
    // Next > on the wizard's page, and the page after it, before anything
    // on it is looked at (an account taken too early still shows the page
    // left, and its Next: a second click would then land on the page after,
    // unseen), and whole: the same texts in two looks (a page still filling
    // in may not show yet that it is the save page).
    AssertionResult nextPage()
    {
        const std::optional<Ui> ui = program.ask();
        const JsonValue* top = ui ? ui->topOfType(kWizard) : nullptr;
        const std::optional<Found> button =
            top ? ui->findIn(*top, "Button", "Next >") : std::nullopt;
        if (!button)
            return AssertionFailure() << "the wizard has no \"Next >\"\n" << program.lastSeen();
        const std::string before = pageTexts(*ui);
        if (AssertionResult clicked = clickOn(*button, "the wizard's Next >"); !clicked)
            return clicked;
        std::string last;
        if (!program.waitFor(
                [&](const Ui& now) {
                    const std::string shown = pageTexts(now);
                    const bool settled = shown != before && shown == last;
                    last = shown;
                    if (!settled)
                        std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    return settled;
                },
                seconds(30)))
            return AssertionFailure() << "Next > left the wizard on its page\n"
                                      << program.lastSeen();
        return AssertionSuccess();
    }
    AssertionResult convertToTheEnd(const std::string& shots, bool open,
                                    const std::function<AssertionResult()>& unassigned = {})
    {
        const auto onSavePage = [](const Ui& now) {
            return now.topOfType(kWizard) && now.shows("Save the converted calibration.");
        };
        for (int page = 3; page < 8; ++page) {
            const std::optional<Ui> ui = program.waitFor(
                [](const Ui& now) { return now.topOfType(kWizard) != nullptr; }, seconds(30));
            if (!ui)
                return AssertionFailure() << "the wizard went\n" << program.lastSeen();
            if (onSavePage(*ui))
                break;
            screenshot(shots + std::to_string(page) + "-page");
            if (unassigned && ui->shows("Copy unassigned items."))
                if (AssertionResult done = unassigned(); !done)
                    return done;
            if (AssertionResult next = nextPage(); !next)
                return next;
        }
        std::optional<Ui> ui = program.waitFor(onSavePage, seconds(60));
        if (!ui)
            return AssertionFailure() << "the wizard did not reach its save page\n"
                                      << program.lastSeen();
        screenshot(shots + "8-save");
        if (AssertionResult next = clickButton(kWizard, "Next >"); !next)
            return next;
        const auto yes = [](const JsonValue& w) {
            return isType(w, "Button") && textOf(w, "label") == "Yes";
        };
        for (;;) {
            ui = program.waitFor(
                [&](const Ui& now) {
                    return now.shows("Calibration conversion is now complete.") ||
                           now.find(yes).has_value();
                },
                seconds(60));
            if (!ui)
                return AssertionFailure() << "the save did not end\n" << program.lastSeen();
            if (ui->shows("Calibration conversion is now complete."))
                break;
            if (AssertionResult clicked = clickOn(*ui->find(yes), "Yes"); !clicked)
                return clicked;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const std::optional<Found> box =
            ui->findIn(*ui->topOfType(kWizard), "CheckBox", "Open converted calibration");
        if (!box)
            return AssertionFailure() << "no \"Open converted calibration\"\n" << program.lastSeen();
        if (flagOf(*box->window, "checked") != open)
            if (AssertionResult clicked = clickOn(*box, "Open converted calibration"); !clicked)
                return clicked;
        if (!program.waitFor(
                [&](const Ui& now) {
                    const JsonValue* top = now.topOfType(kWizard);
                    const std::optional<Found> b =
                        top ? now.findIn(*top, "CheckBox", "Open converted calibration")
                            : std::nullopt;
                    return b && flagOf(*b->window, "checked") == open;
                },
                seconds(20)))
            return AssertionFailure() << "the box did not change\n" << program.lastSeen();
        screenshot(shots + "9-complete");
        if (AssertionResult finish = clickButton(kWizard, "Finish"); !finish)
            return finish;
        if (!program.waitFor([](const Ui& now) { return !now.topOfType(kWizard); }, seconds(60)))
            return AssertionFailure() << "Finish did not close the wizard\n" << program.lastSeen();
        return AssertionSuccess();
    }

    // File > Convert..., its first page with the open calibration: the
    // account on the second page.
    std::optional<Ui> openTheWizard(const std::string& shot)
    {
        if (AssertionResult chosen = chooseMenu({"File", "Convert..."}); !chosen) {
            ADD_FAILURE() << chosen.message();
            return std::nullopt;
        }
        std::optional<Ui> ui = waitForWindow(kWizard, seconds(60));
        if (!ui) {
            ADD_FAILURE() << "File > Convert... showed no wizard\n" << program.lastSeen();
            return std::nullopt;
        }
        focusWindow(*ui->topOfType(kWizard));
        EXPECT_EQ(textOf(*ui->topOfType(kWizard), "title"), "Convert Calibration");
        const std::optional<Found> current = ui->findIn(
            *ui->topOfType(kWizard), "CheckBox", "Convert from currently open calibration");
        if (!current) {
            ADD_FAILURE() << "no open calibration to convert\n" << program.lastSeen();
            return std::nullopt;
        }
        if (!flagOf(*current->window, "checked") &&
            !clickOn(*current, "Convert from currently open calibration"))
            return std::nullopt;
        screenshot(shot);
        if (!clickButton(kWizard, "Next >"))
            return std::nullopt;
        return program.waitFor(
            [](const Ui& now) {
                return now.shows(
                    "Now select a conversion template or an ECU version for manual conversion.");
            },
            seconds(60));
    }

    // Waits until the find window's tree lists the text: the account then.
    std::optional<Ui> waitForResult(const std::string& text)
    {
        return program.waitFor(
            [&](const Ui& now) {
                const JsonValue* top = now.topOfType(kFind);
                return top && listsCell(now, *top, text);
            },
            seconds(60));
    }
};

TEST_F(ConvertWalkTest, FindViewFindsTheFuelMapByNameAndByAddress)
{
    ASSERT_TRUE(connect("find-0-"));

    // ---- 1. Edit > Find View... ----
    ASSERT_TRUE(chooseMenu({"Edit", "Find View..."}));
    std::optional<Ui> ui = waitForWindow(kFind, seconds(60));
    ASSERT_TRUE(ui) << "Edit > Find View... showed no find window\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kFind));
    EXPECT_EQ(textOf(*ui->topOfType(kFind), "title"), "Find");
    screenshot("find-1-open");

    // ---- 2. By name ----
    ASSERT_TRUE(typeInto("name", "Fuel Map", true));
    ui = waitForResult("Fuel Map");
    ASSERT_TRUE(ui) << "the name found no fuel map\n" << program.lastSeen();
    EXPECT_FALSE(ui->topOfType(kMessages)) << "a search that finds opens no messages";
    screenshot("find-2-by-name");

    // ---- 3. By address ----
    char address[16];
    std::snprintf(address, sizeof address, "0x%X", unsigned(map.address));
    ASSERT_TRUE(typeInto("name", "", false));
    ASSERT_TRUE(typeInto("startAddress", address, true));
    ui = program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = now.topOfType(kFind);
            return top && listsCell(now, *top, "Fuel Map") && listsCell(now, *top, address);
        },
        seconds(60));
    ASSERT_TRUE(ui) << "the address " << address << " found no fuel map\n" << program.lastSeen();
    screenshot("find-3-by-address");

    // ---- 4. Nothing found ----
    ASSERT_TRUE(typeInto("startAddress", "", false));
    ASSERT_TRUE(typeInto("name", "No Such Object", true));
    ui = waitForWindow(kMessages, seconds(60));
    ASSERT_TRUE(ui) << "nothing found opened no messages\n" << program.lastSeen();
    EXPECT_EQ(textOf(*ui->topOfType(kMessages), "title"), "Find Messages");
    EXPECT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* top = now.topOfType(kMessages);
            const std::optional<Found> text = top ? now.findIn(*top, "TextEdit", "") : std::nullopt;
            return text && textOf(*text->window, "value").find("No items found") == 0;
        },
        seconds(30)))
        << program.lastSeen();
    screenshot("find-4-messages");
}

// The store folder of the program's installed definitions: where the demo's
// set-up installed DEMO16.
fs::path storeFolder(const fs::path& home)
{
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory() && it->path().filename() == "VDF")
            return it->path();
    return {};
}

TEST_F(ConvertWalkTest, TheBuilderSavesATemplateBetweenTwoVersions)
{
    // ---- The second version, installed as a user's next start-up finds it ----
    ASSERT_TRUE(chooseMenu({"File", "Exit"}) || !program.running());
    ASSERT_TRUE(program.waitForEnd(seconds(120))) << program.lastSeen();
    {
        const fs::path store = storeFolder(program.home());
        ASSERT_FALSE(store.empty()) << "no store of definitions under " << program.home();
        std::unique_ptr<vellora::Vdf> next = vellora::loadVdfFile(
            korr::String((fs::path(korr::testing::inBuildTree(KORR_DEMO_FOLDER)) / "DEMO16.vdf")
                             .string()
                             .c_str()));
        ASSERT_TRUE(next);
        next->setIdentity(vellora::EcuIdentity::legacy(next->name(), korr::String("1.01")));
        next->setVersion(korr::String("1.01"));
        vellora::VdfItem* renamed = next->findItem(korr::String("Rev Limit"));
        ASSERT_NE(renamed, nullptr);
        renamed->setName(korr::String("Rev Limiter"));
        const fs::path file = program.home() / "DEMO16-1.01.vdf";
        vellora::saveVdfFile(*next, korr::String(file.string().c_str()), 35);
        vellora::EcuInstallHandler handler(korr::String(store.string().c_str()));
        vellora::installEcuFromPath(handler, korr::String(file.string().c_str()));
    }
    const std::string again = program.startAgain();
    ASSERT_TRUE(again.empty()) << again;
    mainWindow = korr::testing::waitForMainWindow(program.display(), program.pid());
    ASSERT_NE(mainWindow, 0u) << "no main window showed again\n" << program.lastSeen();
    ASSERT_TRUE(program.place(mainWindow, kMainPlace));

    // ---- 1. By hand, before any template exists ----
    ASSERT_TRUE(connect("manual-0-"));
    std::optional<Ui> ui = openTheWizard("manual-1-source");
    ASSERT_TRUE(ui);
    // Without templates the wizard shows the installed versions.
    ASSERT_TRUE(clickCell(kWizard, "DEMO16"));
    ASSERT_TRUE(clickCell(kWizard, "1.01", true));
    screenshot("manual-2-version");
    ASSERT_TRUE(nextPage());
    ASSERT_TRUE(convertToTheEnd("manual-", false, [&]() -> AssertionResult {
        if (AssertionResult clicked = clickCell(kWizard, "Rev Limiter", true); !clicked)
            return clicked;
        if (AssertionResult clicked = clickCellWhere(
                kWizard,
                [](const std::string& shown) {
                    return shown.find("Rev Limit") != std::string::npos &&
                           shown.find("Rev Limiter") == std::string::npos;
                },
                "of the old Rev Limit");
            !clicked)
            return clicked;
        screenshot("manual-5-unassigned");
        if (AssertionResult clicked = clickButton(kWizard, "Assign"); !clicked)
            return clicked;
        // The assigned pair leaves both lists.
        if (!program.waitFor(
                [](const Ui& now) {
                    const JsonValue* top = now.topOfType(kWizard);
                    return top && !listsCell(now, *top, "Rev Limiter", true);
                },
                seconds(30)))
            return AssertionFailure() << "Assign left Rev Limiter unassigned\n"
                                      << program.lastSeen();
        screenshot("manual-6-assigned");
        return AssertionSuccess();
    }));

    // ---- 2. The builder and its two definitions ----
    ASSERT_TRUE(chooseMenu({"File", "Build Conversion Template..."}));
    ui = waitForWindow(kBuilder, seconds(60));
    ASSERT_TRUE(ui) << "the command showed no builder\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kBuilder));
    screenshot("template-1-builder");
    ASSERT_TRUE(pick(0, "1.00", "template-2-pick-from"));
    ASSERT_TRUE(pick(1, "1.01", "template-3-pick-to"));
    EXPECT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* builder = now.topOfType(kBuilder);
            return builder &&
                   textOf(*builder, "title") == "Conversion Template Builder - Untitled";
        },
        seconds(30)))
        << program.lastSeen();

    // ---- 3. The renamed object assigned ----
    ASSERT_TRUE(clickCell(kBuilder, "Rev Limiter"));
    ASSERT_TRUE(clickCell(kBuilder, "Rev Limit"));
    ASSERT_TRUE(clickButton(kBuilder, "Assign Raw Calibration"));
    EXPECT_TRUE(program.waitFor(
        [](const Ui& now) {
            return now.shows("is assigned the raw value from Rev Limit");
        },
        seconds(30)))
        << program.lastSeen();
    screenshot("template-4-assigned");

    // ---- 4. Described and saved ----
    ui = program.ask();
    ASSERT_TRUE(ui);
    {
        const JsonValue* builder = ui->topOfType(kBuilder);
        std::vector<Found> fields = ui->findAll([](const JsonValue& w) { return isType(w, "TextEdit"); });
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [&](const Found& f) { return f.top != builder; }),
                     fields.end());
        std::sort(fields.begin(), fields.end(), [](const Found& a, const Found& b) {
            return rectOf(*a.window).y < rectOf(*b.window).y;
        });
        // The two pickers' fields, then the description.
        ASSERT_GE(fields.size(), 3u) << program.lastSeen();
        ASSERT_TRUE(clickOn(fields[2], "the description"));
        ASSERT_TRUE(program.input().type("Demo 1.00 to 1.01"));
    }
    // The program's folder in the documents, one of those the wizard lists
    // templates from.
    const fs::path documents = program.home() / "Documents" / "KORR" / "TXv4";
    fs::create_directories(documents);
    const fs::path saved = documents / "demo-1.01.cvt";
    ASSERT_TRUE(program.input().key("ctrl+shift+s"));
    ui = program.waitFor([](const Ui& now) { return !now.nativeWindows().empty(); }, seconds(60));
    ASSERT_TRUE(ui) << "Save As showed no file chooser\n" << program.lastSeen();
    if (const Window window = program.windowAt(rectOf(ui->nativeWindows().front())))
        program.focus(window);
    ASSERT_TRUE(program.input().key("ctrl+a"));
    ASSERT_TRUE(program.input().type(saved.string()));
    screenshot("template-5-save");
    ASSERT_TRUE(program.input().key("Return"));
    EXPECT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return fs::exists(saved);
        },
        seconds(60)))
        << "no template was saved\n"
        << program.lastSeen();
    EXPECT_TRUE(program.waitFor(
        [](const Ui& now) {
            const JsonValue* builder = now.topOfType(kBuilder);
            return builder && textOf(*builder, "title").find("demo-1.01.cvt") != std::string::npos;
        },
        seconds(30)))
        << program.lastSeen();
    screenshot("template-6-saved");

    // ---- 5. File > Convert... by the template ----
    ui = openTheWizard("convert-1-source");
    ASSERT_TRUE(ui);
    ASSERT_TRUE(clickCell(kWizard, "Demo 1.00 to 1.01", true));
    screenshot("convert-2-template");
    ASSERT_TRUE(nextPage());
    ASSERT_TRUE(convertToTheEnd("convert-", true));
    EXPECT_TRUE(korr::testing::waitUntil(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return mainTitle().find("1.01") != std::string::npos;
        },
        seconds(60)))
        << "the title says \"" << mainTitle() << "\" after the converted file was opened";
    screenshot("convert-10-opened");

    // ---- 6. The result searched ----
    ASSERT_TRUE(chooseMenu({"Edit", "Find View..."}));
    ui = waitForWindow(kFind, seconds(60));
    ASSERT_TRUE(ui) << "Edit > Find View... showed no find window\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kFind));
    ASSERT_TRUE(typeInto("name", "Rev Limiter", true));
    ASSERT_TRUE(waitForResult("Rev Limiter")) << "the result has no renamed object\n"
                                              << program.lastSeen();
    ASSERT_TRUE(typeInto("name", "Fuel Map", true));
    ASSERT_TRUE(waitForResult("Fuel Map")) << program.lastSeen();
    char address[16];
    std::snprintf(address, sizeof address, "0x%X", unsigned(map.address));
    ASSERT_TRUE(typeInto("name", "", false));
    ASSERT_TRUE(typeInto("startAddress", address, true));
    ASSERT_TRUE(program.waitFor(
        [&](const Ui& now) {
            const JsonValue* top = now.topOfType(kFind);
            return top && listsCell(now, *top, "Fuel Map") && listsCell(now, *top, address);
        },
        seconds(60)))
        << program.lastSeen();
    screenshot("convert-11-found");
}

} // namespace
} // namespace userwalk
