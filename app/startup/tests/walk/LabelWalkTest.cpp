// View > Other > Add Label... on the demo, with real input alone, after the
// connect through the safety warning: the label prompt takes a text with a
// placeholder for the coolant temperature, and the label the page then shows
// draws that channel's unit in its place.
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/startup/tests/walk/UserWalkFixture.h"

namespace userwalk {
namespace {

class LabelWalkTest : public UserWalkFixture
{
protected:
    // The label prompt: the top window holding a text field beside the
    // prompt's text.
    static std::optional<Found> promptField(const Ui& ui)
    {
        const std::optional<Found> prompt = ui.find([](const JsonValue& w) {
            return textOf(w, "label") == "Enter Label Text" && !isType(w, "TextEdit");
        });
        return prompt ? ui.findIn(*prompt->top, "TextEdit", "") : std::nullopt;
    }
    static std::optional<Found> label(const Ui& ui)
    {
        return ui.find([](const JsonValue& w) { return isType(w, "LabelView"); });
    }
};

TEST_F(LabelWalkTest, anAddedLabelShowsTheUnitOfItsPlaceholder)
{
    std::optional<Ui> ui = connect("label-");
    ASSERT_TRUE(ui);
    ASSERT_FALSE(label(*ui)) << "the demo's pages hold no label yet";

    ASSERT_TRUE(chooseMenu({"View", "Other", "Add Label..."}));
    ui = program.waitFor([](const Ui& now) { return bool(promptField(now)); }, seconds(60));
    ASSERT_TRUE(ui) << "Add Label... showed no label prompt\n" << program.lastSeen();
    {
        const std::optional<Found> field = promptField(*ui);
        ASSERT_TRUE(clickOn(*field, "the label prompt's field"));
        ASSERT_TRUE(program.input().type("Coolant $[Coolant Temp]"));
    }
    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> field = promptField(now);
            return field && textOf(*field->window, "value") == "Coolant $[Coolant Temp]";
        },
        seconds(20));
    ASSERT_TRUE(ui) << "the prompt does not show what was typed\n" << program.lastSeen();
    screenshot("1-label-prompt");
    {
        const std::optional<Found> field = promptField(*ui);
        std::optional<Found> ok = ui->findIn(*field->top, "Button", "OK");
        if (!ok)
            ok = ui->findIn(*field->top, "wxButton", "OK");
        ASSERT_TRUE(ok) << program.lastSeen();
        ASSERT_TRUE(clickOn(*ok, "the label prompt's OK"));
    }

    ui = program.waitFor(
        [](const Ui& now) {
            const std::optional<Found> shown = label(now);
            return shown && !textOf(*shown->window, "text").empty();
        },
        seconds(60));
    ASSERT_TRUE(ui) << "OK added no label showing a text\n" << program.lastSeen();
    const std::string shown = textOf(*label(*ui)->window, "text");
    EXPECT_EQ(shown.rfind("Coolant ", 0), 0u) << shown;
    EXPECT_EQ(shown.find("$["), std::string::npos) << "the placeholder is replaced: " << shown;
    EXPECT_NE(shown.find('C', 8), std::string::npos)
        << "the coolant temperature's unit (degrees Celsius) shows: " << shown;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot("2-label-shown");
}

} // namespace
} // namespace userwalk
