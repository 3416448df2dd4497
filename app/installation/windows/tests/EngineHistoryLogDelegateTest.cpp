// The main frame's engine history log delegate, with a fake window and a fake
// ECU side: what reaches the window, what is written, the passcode, the
// reports of failures and the temporary copy of the log.
#include "app/installation/windows/EngineHistoryLogDelegate.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/EngineHistoryLog.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace txcore {
namespace {

namespace gw = korr::gui::wx;
using vellora::EngineHistoryLog;

const std::vector<std::uint8_t> kBytes = {0x10, 0x20, 0x30, 0x40, 0x55};

struct FakeWindow : IEngineHistoryLogWindow
{
    std::vector<std::uint8_t> shown = {0xEE};
    std::vector<std::string> calls;
    void loadFile(const korr::String& path) override
    {
        EngineHistoryLog log;
        log.load(path);
        shown = log.data();
        calls.push_back("load");
    }
    void setFilePath(const korr::String& path) override
    {
        calls.push_back("file name '" + path.toStdString() + "'");
    }
};

struct FakeEcu : IEngineHistoryLogEcu
{
    // What a run does (the file it was given); returns the run's result.
    std::function<bool(const korr::String&)> onRun = [](const korr::String&) { return false; };
    std::vector<std::string> titles;
    std::vector<korr::String> paths;
    std::optional<std::uint16_t> passcode;
    std::vector<std::uint8_t> written;
    korr::GuardedPtr<vellora::Vdf> definition;

    bool runRead(const korr::String& path, const korr::String& title) override
    {
        titles.push_back(title.toStdString());
        paths.push_back(path);
        return onRun(path);
    }
    bool runWrite(const korr::String& path, std::uint16_t code, const korr::String& title) override
    {
        titles.push_back(title.toStdString());
        paths.push_back(path);
        passcode = code;
        EngineHistoryLog log;
        log.load(path);
        written = log.data();
        return onRun(path);
    }
    korr::GuardedPtr<vellora::Vdf> calibrationVdf() override { return definition; }
};

// Every label of a dialog and its children, one per line.
void gatherTexts(wxWindow& window, std::string& out)
{
    const std::string label = window.GetLabel().ToStdString();
    if (!label.empty())
        out += label + "\n";
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(&window))
        out += box->GetMessage().ToStdString() + "\n";
    for (wxWindow* child : window.GetChildren())
        gatherTexts(*child, out);
}

wxTextCtrl* findEdit(wxWindow& window)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(&window))
        return edit;
    for (wxWindow* child : window.GetChildren())
        if (wxTextCtrl* edit = findEdit(*child))
            return edit;
    return nullptr;
}

class EngineHistoryLogDelegateTest : public ::testing::Test
{
protected:
    EngineHistoryLogDelegateTest() { delegate_->setWindow(&window_); }

    // Answers the passcode prompt with `typed` (nullopt: Cancel) and
    // acknowledges every box; the texts of the boxes land in `boxes_`.
    gw::ModalRunnerHook::Scope answerPasscode(std::optional<std::string> typed)
    {
        return gw::ModalRunnerHook::Scope([this, typed](wxDialog& dialog) {
            wxTextCtrl* edit = findEdit(dialog);
            if (edit && dialog.GetTitle().Contains("Write Engine History Log Calibration")) {
                prompts_.push_back(dialog.GetTitle().ToStdString());
                if (!typed)
                    return int(wxID_CANCEL);
                edit->SetValue(wxString::FromUTF8(*typed));
                return int(wxID_OK);
            }
            std::string texts;
            gatherTexts(dialog, texts);
            boxes_.push_back(texts);
            return int(wxID_OK);
        });
    }

    static EngineHistoryLog& logWith(EngineHistoryLog& log, const std::vector<std::uint8_t>& data)
    {
        log.setData(data.data(), static_cast<int>(data.size()));
        return log;
    }

    bool copiesLeft() const
    {
        for (const korr::String& path : ecu_.paths)
            if (korr::pathExists(path))
                return true;
        return false;
    }

    gw::ProgramGraphicsScope graphics_;
    FakeEcu ecu_;
    FakeWindow window_;
    korr::RCPtr<TxEngineHistoryLogDelegate> delegate_{new TxEngineHistoryLogDelegate(ecu_)};
    std::vector<std::string> prompts_;
    std::vector<std::string> boxes_;
};

TEST_F(EngineHistoryLogDelegateTest, ASuccessfulReadShowsTheLogWithoutAFileName)
{
    ecu_.onRun = [](const korr::String& path) {
        EngineHistoryLog log;
        logWith(log, kBytes).save(path);
        return true;
    };
    const auto runner = answerPasscode(std::nullopt);
    delegate_->readLog();
    EXPECT_EQ(ecu_.titles, std::vector<std::string>{"Reading Engine History Log"});
    EXPECT_EQ(window_.shown, kBytes);
    EXPECT_EQ(window_.calls, (std::vector<std::string>{"load", "file name ''"}));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(copiesLeft());
}

TEST_F(EngineHistoryLogDelegateTest, AFailedReadKeepsTheWindowsLogAndReportsWhatWasRaised)
{
    struct Case
    {
        const char* name;
        std::function<bool(const korr::String&)> run;
        std::size_t boxes;
        const char* boxText; // part of the one box
    };
    const std::vector<Case> cases = {
        {"not connected: the transaction reports, the dialog is not OK",
         [](const korr::String&) { return false; }, 0, ""},
        {"a korr exception",
         [](const korr::String&) -> bool {
             throw korr::Exception(korr::String(L"Port closed"), korr::String(L"COM7"));
         },
         1, "Port closed"},
        {"another exception",
         [](const korr::String&) -> bool { throw std::runtime_error("out of handles"); }, 1,
         "out of handles"},
        {"a file that does not read",
         [](const korr::String& path) {
             korr::testing::writeFile(path.toStdString(), "not a log");
             return true;
         },
         1, "Invalid file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.clear();
        window_.calls.clear();
        ecu_.onRun = c.run;
        const auto runner = answerPasscode(std::nullopt);
        delegate_->readLog();
        EXPECT_EQ(window_.shown, std::vector<std::uint8_t>{0xEE}) << "the old log stays";
        EXPECT_EQ(window_.calls.size(), 0u);
        ASSERT_EQ(boxes_.size(), c.boxes);
        if (c.boxes)
            EXPECT_NE(boxes_.front().find(c.boxText), std::string::npos) << boxes_.front();
        EXPECT_FALSE(copiesLeft());
    }
}

TEST_F(EngineHistoryLogDelegateTest, AReadThatOutlivesItsWindowTouchesNothing)
{
    std::optional<FakeWindow> window;
    window.emplace();
    delegate_->setWindow(&*window);
    ecu_.onRun = [&](const korr::String& path) {
        EngineHistoryLog log;
        logWith(log, kBytes).save(path);
        window.reset();
        return true;
    };
    const auto runner = answerPasscode(std::nullopt);
    delegate_->readLog();
    EXPECT_EQ(delegate_->window(), nullptr);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(copiesLeft());
}

TEST_F(EngineHistoryLogDelegateTest, TheTypedPasscodeDecidesTheWrite)
{
    struct Case
    {
        std::optional<std::string> typed; // nullopt: Cancel
        std::optional<std::uint16_t> sent;
        const char* boxText; // empty: no box
    };
    const Case cases[] = {
        {"1234", 1234, ""},
        {"70000", 4464, ""},
        {"-1", 0xFFFF, ""},
        {"65536", 0, ""},
        {std::nullopt, std::nullopt, ""},
        {"", std::nullopt, ""},
        {"12ab", std::nullopt, "The passcode is not a number."},
        {"0x10", std::nullopt, "The passcode is not a number."},
        {"99999999999", std::nullopt, "The passcode is not a number."},
        {" 12", std::nullopt, "The passcode is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or("<cancel>"));
        ecu_ = FakeEcu{};
        ecu_.onRun = [](const korr::String&) { return true; };
        boxes_.clear();
        prompts_.clear();
        EngineHistoryLog log;
        const auto runner = answerPasscode(c.typed);
        delegate_->writeLog(logWith(log, kBytes), nullptr);
        ASSERT_EQ(prompts_.size(), 1u);
        EXPECT_NE(prompts_.front().find("Write Engine History Log Calibration"), std::string::npos);
        EXPECT_EQ(ecu_.passcode, c.sent);
        if (c.sent) {
            EXPECT_EQ(ecu_.titles, std::vector<std::string>{"Writing Engine History Log"});
            EXPECT_EQ(ecu_.written, kBytes);
        }
        if (*c.boxText) {
            ASSERT_EQ(boxes_.size(), 1u);
            EXPECT_NE(boxes_.front().find(c.boxText), std::string::npos) << boxes_.front();
            EXPECT_EQ(boxes_.front().find(*c.typed), std::string::npos)
                << "the report does not repeat the passcode";
        } else {
            EXPECT_TRUE(boxes_.empty());
        }
        // The copy is made before the prompt and removed in every case.
        EXPECT_FALSE(copiesLeft());
    }
}

TEST_F(EngineHistoryLogDelegateTest, ALogWithoutDataIsNotOfferedForWriting)
{
    EngineHistoryLog empty;
    const auto runner = answerPasscode(std::string("1"));
    delegate_->writeLog(empty, nullptr);
    EXPECT_TRUE(prompts_.empty());
    EXPECT_FALSE(ecu_.passcode);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_.front().find("Can't save - No data is loaded."), std::string::npos);
}

TEST_F(EngineHistoryLogDelegateTest, TheCalibrationsDefinitionComesFromTheEcuSide)
{
    EXPECT_FALSE(delegate_->calibrationVdf());
    vellora::Vdf vdf;
    ecu_.definition = &vdf;
    EXPECT_EQ(delegate_->calibrationVdf().get(), &vdf);
}

} // namespace
} // namespace txcore
