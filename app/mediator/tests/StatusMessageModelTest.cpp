// The status message list: failure codes are reported once until another
// message comes, warnings by their time-out flag, 55 only as a warning;
// error and warning rows are tinted from the window colour with a
// contrasting text; copying and saving end every line with CR LF.
#include "app/mediator/StatusMessageModel.h"

#include "core/foundation/paths/Paths.h"
#include "core/foundation/ui/SystemColour.h"
#include "ecu/transactions/EcuErrorText.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

using korr::RgbaColour;

TEST(StatusMessageModel, ReportsACodeOnceUntilAnotherMessageComes)
{
    // A step either reports a code or (code -1) adds a plain message.
    struct Step
    {
        long long code;
        bool added;
        std::int32_t level;
    };
    const Step steps[] = {
        {0x17, true, vellora::CommsMsgError},
        {0x17, false, 0},
        {-1, true, vellora::CommsMsgInfo},
        {0x17, true, vellora::CommsMsgError},
        {0x2017, true, vellora::CommsMsgWarning},
        {55, false, 0},
        {0x2000 | 55, true, vellora::CommsMsgWarning},
        {0x17, true, vellora::CommsMsgError},
    };
    StatusMessageModelImpl model;
    EXPECT_EQ(model.lastMessage(), nullptr);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        const std::size_t before = model.messages().size();
        if (step.code < 0)
            model.addMessage(korr::String("between"), vellora::CommsMsgInfo);
        else
            model.reportError(static_cast<vellora::EcuError>(step.code));
        ASSERT_EQ(model.messages().size(), before + (step.added ? 1 : 0));
        if (step.added && step.code >= 0) {
            EXPECT_EQ(model.lastMessage()->text,
                      vellora::ecuErrorMessage(static_cast<vellora::EcuError>(step.code)));
            EXPECT_EQ(model.lastMessage()->level, step.level);
        }
    }
    EXPECT_EQ(model.rowCount(), static_cast<int>(model.messages().size()));
}

TEST(StatusMessageModel, FiftyFiveAloneAddsNothingButIsRemembered)
{
    StatusMessageModelImpl model;
    model.reportError(55);
    EXPECT_TRUE(model.messages().empty());
    EXPECT_EQ(model.lastErrorCode(), 55u);
    model.clear();
    model.addMessage(korr::String("x"), 0);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.lastMessage(), nullptr);
}

TEST(StatusMessageModel, TintsErrorAndWarningRowsFromTheWindowColour)
{
    struct Case
    {
        RgbaColour window;
        RgbaColour error;
        RgbaColour errorText;
        RgbaColour warning;
        RgbaColour warningText;
    };
    const RgbaColour black{0, 0, 0, 255};
    const RgbaColour white{255, 255, 255, 255};
    const Case cases[] = {
        // Light: (255,127,127) has luma 164; (255,191,127) 202.
        {{255, 255, 255, 255}, {255, 127, 127, 255}, black, {255, 191, 127, 255}, black},
        // Dark: (143,16,16) has luma 54; (143,79,16) 91.
        {{32, 32, 32, 255}, {143, 16, 16, 255}, white, {143, 79, 16, 255}, white},
    };
    for (const Case& c : cases) {
        korr::ui::setSystemColourOverride(5, c.window);
        StatusMessageModelImpl model;
        korr::ui::clearSystemColourOverrides();
        model.addMessage(korr::String("info"), vellora::CommsMsgInfo);
        model.reportError(0x17);
        model.reportError(0x2017);
        RgbaColour colour;
        EXPECT_FALSE(model.colour(model.index(0, 0), korr::BackgroundColourRole, colour));
        EXPECT_FALSE(model.colour(model.index(0, 0), korr::TextColourRole, colour));
        ASSERT_TRUE(model.colour(model.index(1, 0), korr::BackgroundColourRole, colour));
        EXPECT_EQ(colour, c.error);
        ASSERT_TRUE(model.colour(model.index(1, 0), korr::TextColourRole, colour));
        EXPECT_EQ(colour, c.errorText);
        ASSERT_TRUE(model.colour(model.index(2, 0), korr::BackgroundColourRole, colour));
        EXPECT_EQ(colour, c.warning);
        ASSERT_TRUE(model.colour(model.index(2, 0), korr::TextColourRole, colour));
        EXPECT_EQ(colour, c.warningText);
        EXPECT_EQ(model.text(model.index(1, 0), korr::DisplayRole), vellora::ecuErrorMessage(0x17));
        EXPECT_EQ(model.text(model.index(1, 0), korr::SecondTextRole),
                  vellora::ecuErrorMessage(0x17));
    }
    EXPECT_EQ(contrastingTextColour({129, 129, 129, 255}), (RgbaColour{0, 0, 0, 255}));
    EXPECT_EQ(contrastingTextColour({0, 218, 0, 255}), (RgbaColour{255, 255, 255, 255}));
}

struct Outputs
{
    std::optional<korr::String> clipboard;
    std::vector<korr::String> errors;

    StatusMessageModelImpl::Outputs hooks()
    {
        StatusMessageModelImpl::Outputs o;
        o.setClipboardText = [this](const korr::String& text) {
            clipboard = text;
            return true;
        };
        o.showError = [this](const korr::String& text) { errors.push_back(text); };
        return o;
    }
};

TEST(StatusMessageModel, CopiesAndSavesEveryLineWithCrLf)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "status-message-model-test";
    std::filesystem::create_directories(folder);
    const korr::String path((folder / "messages.txt").string());
    Outputs out;
    StatusMessageModelImpl model(out.hooks());

    model.copyToClipboard();
    ASSERT_TRUE(out.clipboard.has_value());
    EXPECT_EQ(*out.clipboard, korr::String());
    model.saveToFile(path);
    EXPECT_EQ(korr::readTextFile(path), std::string());

    model.addMessage(korr::String("first"), vellora::CommsMsgInfo);
    model.addMessage(korr::String::fromUtf8("two\nlines \xC3\xA9"), vellora::CommsMsgWarning);
    model.copyToClipboard();
    EXPECT_EQ(*out.clipboard, korr::String::fromUtf8("first\r\ntwo\nlines \xC3\xA9\r\n"));
    model.saveToFile(path);
    EXPECT_EQ(korr::readTextFile(path), std::string("first\r\ntwo\nlines \xC3\xA9\r\n"));
    EXPECT_TRUE(out.errors.empty());

    model.saveToFile(korr::String((folder / "missing" / "messages.txt").string()));
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_FALSE(out.errors[0].empty());
    std::filesystem::remove_all(folder);
}

} // namespace
