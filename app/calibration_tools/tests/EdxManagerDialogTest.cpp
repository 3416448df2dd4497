// The definition extension manager over the real session: the names it
// lists, the import with its duplicate question (Replace in place, Continue
// appends, Skip, Cancel remembered, the answer for all), removing after the
// question, moving, and the messages shown only when there are some.
#include "app/calibration_tools/EdxManagerDialog.h"

#include "app/session/testsupport/SessionFixture.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/objects/extensions/ExtensionFileSource.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/CheckBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/ParserMessagesDialog.h"
#include "gui/windows/TaskDialog.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <fstream>
#include <functional>

namespace edx_manager_test {

using korr::String;
using Runner = korr::gui::wx::ModalRunnerHook::Scope;

TEST(EdxManagerNames, EveryExtensionIsCut)
{
    const std::pair<const char*, const char*> cases[] = {
        {"base.lite.korredx", "base"},
        {"engine.korredx", "engine"},
        {"plain", "plain"},
        {".hidden.jevedx", ".hidden"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(txcore::nameWithoutExtensions(String(name)), String(shown)) << name;
}

class EdxManagerTest : public sessiontest::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session = makeSession();
        frame = new wxFrame(nullptr, wxID_ANY, "edx", wxPoint(40, 40), wxSize(300, 200));
        frame->Show();
    }
    void TearDown() override
    {
        delete frame;
        SessionTest::TearDown();
    }
    vellora::Calibration& image() { return *vellora::asCalibration(*ecu->calibration()); }
    // An extension file holding a system constant.
    String file(const char* name, const char* constant, const char* value)
    {
        const std::filesystem::path path = dir / name;
        std::ofstream(path) << "{\"system_constants\": {\"id\": \"" << constant
                            << "\", \"value\": \"" << value << "\"}}";
        return korr::testing::pathText(path);
    }
    std::vector<String> names()
    {
        std::vector<String> out;
        for (const auto& source : image().extensionSources())
            out.push_back(source->fileName);
        return out;
    }
    // Answers each duplicate question with the next answer (ticking the
    // box when asked to); any other modal dialog is counted and closed.
    struct Answer
    {
        int button;
        bool forAll = false;
    };
    std::function<int(wxDialog&)> answer(std::vector<Answer> answers)
    {
        answers_ = std::move(answers);
        asked = 0;
        others = 0;
        return [this](wxDialog& shown) {
            auto* task = dynamic_cast<korr::gui::wx::TaskDialog*>(&shown);
            if (!task) {
                ++others;
                return int(wxID_OK);
            }
            const Answer next = asked < answers_.size() ? answers_[asked] : Answer{5101};
            ++asked;
            if (task->verificationBox)
                task->verificationBox->SetValue(next.forAll);
            return next.button;
        };
    }

    const korr::gui::wx::ProgramGraphicsScope graphics;
    const korr::gui::wx::CoreHooks hooks;
    wxFrame* frame = nullptr;
    std::vector<Answer> answers_;
    std::size_t asked = 0;
    int others = 0;
};

TEST_F(EdxManagerTest, ImportedConstantsAreHeldAtOnce)
{
    const String a = file("a.korredx", "BOOST_LIMIT", "250");
    const Runner runner(answer({}));
    ASSERT_TRUE(txcore::importExtensionFiles(frame, image(), {a, a}));
    // One path twice in one import, new before it: added twice, unasked.
    EXPECT_EQ(asked, 0u);
    EXPECT_EQ(names(), (std::vector<String>{String("a.korredx"), String("a.korredx")}));
    EXPECT_EQ(image().systemConstant(String("BOOST_LIMIT")), String("250"));
    // No messages: no list shown.
    EXPECT_EQ(others, 0);
}

TEST_F(EdxManagerTest, ADuplicatePathAsksAndTheAnswerDecides)
{
    struct Case
    {
        const char* what;
        std::vector<Answer> answers;
        std::vector<const char*> after; // the files' constants, in order
        std::size_t asked;
    };
    const Case cases[] = {
        {"replace in place", {{5039}}, {"2", "b"}, 1},
        {"continue appends", {{5118}}, {"1", "b", "2"}, 1},
        {"skip", {{5117}}, {"1", "b"}, 1},
        {"cancel", {{5101}}, {"1", "b"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const String a = file("a.korredx", "A", "1");
        const String b = file("b.korredx", "B", "b");
        {
            const Runner runner(answer({}));
            image().setExtensionSources({});
            ASSERT_TRUE(txcore::importExtensionFiles(frame, image(), {a, b}));
        }
        file("a.korredx", "A", "2");
        const Runner runner(answer(c.answers));
        ASSERT_TRUE(txcore::importExtensionFiles(frame, image(), {a}));
        EXPECT_EQ(asked, c.asked);
        std::vector<std::string> constants;
        for (const auto& source : image().extensionSources()) {
            const std::string& content = source->content;
            const std::size_t at = content.find("\"value\": \"") + 10;
            constants.push_back(content.substr(at, content.find('"', at) - at));
        }
        EXPECT_EQ(constants, std::vector<std::string>(c.after.begin(), c.after.end()));
    }
}

TEST_F(EdxManagerTest, TheAnswerForAllAndCancelHoldForTheRest)
{
    const String a = file("a.korredx", "A", "1");
    const String b = file("b.korredx", "B", "1");
    const String c = file("c.korredx", "C", "1");
    const String d = file("d.korredx", "D", "1");
    {
        const Runner runner(answer({}));
        ASSERT_TRUE(txcore::importExtensionFiles(frame, image(), {a, b, c}));
    }
    // Replace for all: asked once, all three replaced in place.
    {
        const Runner runner(answer({{5039, true}}));
        ASSERT_TRUE(txcore::importExtensionFiles(frame, image(), {c, a, b}));
        EXPECT_EQ(asked, 1u);
        EXPECT_EQ(names(), (std::vector<String>{String("a.korredx"), String("b.korredx"),
                                                String("c.korredx")}));
    }
    // Cancel at the first: the other duplicates skipped unasked, a new path
    // still added.
    const Runner runner(answer({{5101}}));
    ASSERT_TRUE(txcore::importExtensionFiles(frame, image(), {a, b, d}));
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(names(), (std::vector<String>{String("a.korredx"), String("b.korredx"),
                                            String("c.korredx"), String("d.korredx")}));
}

TEST_F(EdxManagerTest, ProblemsAreListedAndAFileThatIsNoRegularFileEndsTheImport)
{
    const String broken = korr::testing::pathText(dir / "broken.korredx");
    std::ofstream(dir / "broken.korredx") << "[1, 2]";
    {
        const Runner runner(answer({}));
        ASSERT_TRUE(txcore::importExtensionFiles(frame, image(), {broken}));
        // The root is no object: the messages are shown.
        EXPECT_EQ(others, 1);
    }
    const Runner runner(answer({}));
    EXPECT_FALSE(txcore::importExtensionFiles(frame, image(), {String("/dev/zero")}));
    EXPECT_EQ(others, 1); // the error box
    EXPECT_EQ(names(), std::vector<String>{String("broken.korredx")});
}

TEST_F(EdxManagerTest, TheManagerFollowsTheSessionRemovesAndMoves)
{
    auto* dialog = new txcore::EdxManagerDialog(frame);
    dialog->setSession(session.get());
    EXPECT_EQ(dialog->model().count(), 0);
    const String a = file("a.lite.korredx", "A", "1");
    const String b = file("b.korredx", "B", "1");
    {
        const Runner runner(answer({}));
        dialog->importPaths({a, b});
    }
    // The list follows the new application of the extensions.
    ASSERT_EQ(dialog->model().count(), 2);
    EXPECT_EQ(dialog->model().text(dialog->model().index(0, 0), korr::DisplayRole), String("a"));
    EXPECT_EQ(dialog->model().text(dialog->model().index(0, 0), korr::SecondTextRole),
              String("a.lite.korredx"));

    korr::gui::wx::AbstractModelGrid& grid = *dialog->editor().grid();
    grid.setSelectionFrom(&dialog->model(), korr::ModelSelection(dialog->model().index(1, 0)));
    dialog->moveUp();
    EXPECT_EQ(names(), (std::vector<String>{String("b.korredx"), String("a.lite.korredx")}));
    // The first row cannot go higher: nothing is applied again.
    grid.setSelectionFrom(&dialog->model(), korr::ModelSelection(dialog->model().index(0, 0)));
    const auto before = image().definitionExtension();
    dialog->moveUp();
    EXPECT_EQ(image().definitionExtension(), before);

    // Remove asks first, No being the default; No keeps the list.
    {
        korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog&) { return int(wxID_NO); });
        dialog->remove();
    }
    EXPECT_EQ(names().size(), 2u);
    {
        korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog&) { return int(wxID_YES); });
        dialog->remove();
    }
    EXPECT_EQ(names(), std::vector<String>{String("a.lite.korredx")});
    EXPECT_EQ(dialog->model().count(), 1);

    // Without a session the list is empty and the add button does nothing.
    dialog->setSession(nullptr);
    EXPECT_EQ(dialog->model().count(), 0);
    int shown = 0;
    {
        korr::gui::wx::ModalRunnerHook::Scope runner([&](wxDialog&) {
            ++shown;
            return int(wxID_CANCEL);
        });
        dialog->import();
    }
    EXPECT_EQ(shown, 0);
    dialog->Destroy();
    korr::testing::pumpEvents();
}

} // namespace edx_manager_test
