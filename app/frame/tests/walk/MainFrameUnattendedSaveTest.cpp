// The frame's mediator during automated calls: in the silent mode a modified
// calibration's save prompt is answered from the installed file-options
// word (the default discards the changes unasked), while its prompt bit,
// and any call outside the silent mode, still asks the user.
#include "app/frame/AppMainFrame.h"
#include "app/frame/tests/walk/SimulatedFrameTest.h"
#include "app/mediator/EcuMediator.h"
#include "gui/windows/AppMessageBox.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <optional>

namespace mainframeunattendedsavetest {

namespace gw = korr::gui::wx;

class MainFrameUnattendedSaveTest : public walkframe::SimulatedFrameTest
{};

TEST_F(MainFrameUnattendedSaveTest, TheSilentModeAnswersTheSavePromptFromTheWord)
{
    ASSERT_TRUE(connectByToolBar());
    int asked = 0;
    runner.reset();
    runner.emplace([&](wxDialog&) {
        ++asked;
        return int(wxID_CANCEL);
    });
    struct Case
    {
        const char* what;
        bool silent;
        std::optional<unsigned> word;
        int asked;
    };
    const Case cases[] = {
        {"silent, the default word: discarded unasked", true, std::nullopt, 0},
        {"silent, discard and silent overwrite", true, gw::kDefaultFileOptions, 0},
        {"silent, the prompt bit: asked all the same", true, gw::PromptSaveModified, 1},
        {"interactive: asked whatever the word", false, gw::kDefaultFileOptions, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked = 0;
        frame->mediator()->setModified(true);
        std::optional<gw::SilentModeScope> silent;
        if (c.silent)
            silent.emplace();
        std::optional<gw::FileOptionsScope> word;
        if (c.word)
            word.emplace(*c.word);
        const bool closed = frame->mediator()->checkAndPromptSave();
        EXPECT_EQ(asked, c.asked);
        if (c.asked == 0) {
            EXPECT_TRUE(closed) << "the changes were discarded";
        }
    }
    frame->mediator()->setModified(false);
}

} // namespace mainframeunattendedsavetest
