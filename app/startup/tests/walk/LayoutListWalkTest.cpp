// Layout > Open Layout... on the connected demo, with real input alone: the
// layouts the user keeps for the unit (the demo's working layout and three
// more, saved on days in another order than their names and versions) are
// listed on the "Installed Layouts" page, reached by a click on its tab, in
// the order of the days they were saved, the newest last; a click on the
// "Date" header turns the order round; Cancel closes the browser. Each step
// is pictured.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

constexpr std::string_view kBrowser = "LayoutFileBrowser";

// The three layouts the walk adds: file name, the version their identity
// names and the day they were saved (100 ns ticks since 1601). The oldest
// has the highest version, so neither the names nor the versions give the
// order of the dates.
struct SavedLayout
{
    const char* file;
    const char* version;
    const char* timestamp;
};
constexpr SavedLayout kLayouts[] = {
    {"Alpha.DEMO16.1.02.qxt", "1.02", "132539328000000000"},  // 2021-01-01
    {"Boost.DEMO16.1.03.qxt", "1.03", "132223104000000000"},  // 2020-01-01
    {"Cruise.DEMO16.1.01.qxt", "1.01", "132854688000000000"}, // 2022-01-01
};

class LayoutListWalkTest : public UserWalkFixture
{
protected:
    void writeLayouts() const
    {
        const fs::path folder = program.dataFolder() / "templates";
        fs::create_directories(folder);
        for (const SavedLayout& layout : kLayouts) {
            std::ofstream out(folder / layout.file);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                   "<template txversion=\"4.0.0.0\" timestamp=\""
                << layout.timestamp
                << "\">\n<identity>{&quot;Name&quot;:&quot;DEMO16&quot;,&quot;Version&quot;:&quot;"
                << layout.version
                << "&quot;}</identity>\n<notes>Saved by the walk</notes>\n"
                   "<tabs><tab name=\"Fuel\" current_tab=\"current_tab\"/></tabs>\n</template>\n";
        }
    }
    // The installed page's list in the browser.
    static std::optional<Found> layoutList(const Ui& ui)
    {
        const JsonValue* top = ui.topOfType(kBrowser);
        if (!top)
            return std::nullopt;
        for (const Found& list : ui.findAll(
                 [](const JsonValue& w) { return textOf(w, "name") == "DefaultLayoutPanel/list"; }))
            if (list.top == top)
                return list;
        return std::nullopt;
    }
    // The "Version" texts of the list's rows, top to bottom.
    static std::vector<std::string> versions(const Ui& ui)
    {
        std::vector<std::string> texts;
        if (const std::optional<Found> list = layoutList(ui))
            for (const JsonValue& cell : arrayOf(*list->window, "cells"))
                texts.push_back(textOf(cell, "text"));
        return texts;
    }
    // The rows of the walk's layouts among them, in the list's order.
    static std::vector<std::string> walkRows(const Ui& ui)
    {
        std::vector<std::string> mine;
        for (const std::string& text : versions(ui))
            for (const SavedLayout& layout : kLayouts)
                if (text == std::string("DEMO16 ") + layout.version)
                    mine.push_back(layout.version);
        return mine;
    }
    // Whether every row shows a date.
    static bool allDated(const Ui& ui)
    {
        const std::optional<Found> list = layoutList(ui);
        if (!list)
            return false;
        for (const JsonValue& cell : arrayOf(*list->window, "cells")) {
            const auto& texts = arrayOf(cell, "texts");
            if (texts.size() != 2 || !texts[1].isString() || texts[1].string().empty())
                return false;
        }
        return true;
    }
    // The browser's notebook.
    static std::optional<Found> pages(const Ui& ui)
    {
        const JsonValue* top = ui.topOfType(kBrowser);
        if (!top)
            return std::nullopt;
        for (const Found& book :
             ui.findAll([](const JsonValue& w) { return isType(w, "wxNotebook"); }))
            if (book.top == top)
                return book;
        return std::nullopt;
    }
    static Rect placeOf(const JsonValue& array)
    {
        const auto& v = array.elements();
        if (v.size() != 4)
            return {};
        return {int(v[0].number().asDouble()), int(v[1].number().asDouble()),
                int(v[2].number().asDouble()), int(v[3].number().asDouble())};
    }
    Window browserWindow(const Ui& ui)
    {
        const JsonValue* top = ui.topOfType(kBrowser);
        return top ? program.windowAt(rectOf(*top), textOf(*top, "title")) : 0;
    }
    // A picture once what the account shows has been drawn.
    void drawnScreenshot(const std::string& name)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        screenshot(name);
    }
};

TEST_F(LayoutListWalkTest, openLayoutListsTheUnitsLayoutsByTheirDates)
{
    std::optional<Ui> ui = connect("layouts-");
    ASSERT_TRUE(ui);
    writeLayouts();

    ASSERT_TRUE(chooseMenu({"Layout", "Open Layout..."}));
    ui = waitForWindow(kBrowser, seconds(60));
    ASSERT_TRUE(ui) << "Layout > Open Layout... showed no browser\n" << program.lastSeen();
    focusWindow(*ui->topOfType(kBrowser));

    // The browser opens on "Browse": the installed page is a click away.
    ui = program.waitFor([](const Ui& now) { return pages(now).has_value(); }, seconds(30));
    ASSERT_TRUE(ui) << "the browser shows no pages\n" << program.lastSeen();
    {
        const std::optional<Found> book = pages(*ui);
        const auto& captions = arrayOf(*book->window, "tabs");
        const auto& places = arrayOf(*book->window, "tabPlaces");
        int index = -1;
        for (std::size_t i = 0; i < captions.size(); ++i)
            if (captions[i].isString() && captions[i].string() == "Installed Layouts")
                index = int(i);
        ASSERT_GE(index, 0) << program.lastSeen();
        ASSERT_LT(std::size_t(index), places.size());
        const Rect tab = placeOf(places[std::size_t(index)]);
        ASSERT_FALSE(tab.empty()) << program.lastSeen();
        ASSERT_TRUE(clickAt(tab.centreX(), tab.centreY(), browserWindow(*ui),
                            "the tab \"Installed Layouts\""));
        ui = program.waitFor(
            [&](const Ui& now) {
                const std::optional<Found> b = pages(now);
                return b && numberOf(*b->window, "current") == index;
            },
            seconds(20));
        ASSERT_TRUE(ui) << "a click on \"Installed Layouts\" did not show its page\n"
                        << program.lastSeen();
    }

    // The unit's layouts, read by the worker: oldest first, the demo's own
    // working layout (saved as the demo was set up) last.
    const std::vector<std::string> byDate = {"1.03", "1.02", "1.01"};
    ui = program.waitFor(
        [&](const Ui& now) { return walkRows(now) == byDate && allDated(now); }, seconds(60));
    ASSERT_TRUE(ui) << "the list does not show the walk's layouts by their dates\n"
                    << program.lastSeen();
    {
        const std::vector<std::string> shown = versions(*ui);
        ASSERT_EQ(shown.size(), 4u) << program.lastSeen();
        EXPECT_EQ(shown.front(), "DEMO16 1.03");
        EXPECT_EQ(shown.back().rfind("DEMO16", 0), 0u) << "the demo's own layout: " << shown.back();
    }
    drawnScreenshot("layout-list-by-date");

    // A click on the "Date" header: the newest first.
    {
        const std::optional<Found> list = layoutList(*ui);
        const auto& columns = arrayOf(*list->window, "columns");
        ASSERT_EQ(columns.size(), 2u) << program.lastSeen();
        EXPECT_EQ(textOf(columns[0], "title"), "Version");
        EXPECT_EQ(textOf(columns[1], "title"), "Date");
        const Rect header = rectOf(columns[1]);
        ASSERT_FALSE(header.empty()) << program.lastSeen();
        ASSERT_TRUE(clickAt(header.centreX(), header.centreY(), browserWindow(*ui),
                            "the \"Date\" header"));
    }
    const std::vector<std::string> newestFirst = {"1.01", "1.02", "1.03"};
    ui = program.waitFor([&](const Ui& now) { return walkRows(now) == newestFirst; }, seconds(30));
    ASSERT_TRUE(ui) << "a click on \"Date\" did not turn the order round\n" << program.lastSeen();
    EXPECT_EQ(versions(*ui).back(), "DEMO16 1.03");
    drawnScreenshot("layout-list-newest-first");

    {
        const JsonValue* top = ui->topOfType(kBrowser);
        const std::optional<Found> cancel = ui->findIn(*top, "wxButton", "Cancel");
        ASSERT_TRUE(cancel) << program.lastSeen();
        ASSERT_TRUE(clickOn(*cancel, "the browser's Cancel"));
    }
    EXPECT_TRUE(
        program.waitFor([](const Ui& now) { return !now.topOfType(kBrowser); }, seconds(30)))
        << "Cancel left the browser open\n"
        << program.lastSeen();
}

} // namespace
} // namespace userwalk
