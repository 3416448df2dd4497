// Radio telemetry export: the receiver remembered before the file dialogs,
// the cancels that write nothing, a receiver without CANDATA buffers, a
// generator that fails, the aspect file proposed beside the definition, and
// the report with its links.
#include "app/telemetry_windows/RadioTelExport.h"

#include "app/settings/UserSettings.h"
#include "ecu/definition/Region.h"
#include "ecu/objects/testsupport/LogCodeDefinition.h"
#include "gui/widgets/HtmlView.h"
#include "gui/windows/CustomDialog.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <filesystem>

using namespace korr;
namespace gw = korr::gui::wx;

namespace radio_export_test {

// Gives the text a user would read in the box: the body label of a custom dialog, else the message
// of a message dialog, else the title. A custom dialog without a body label falls through to the
// later cases.
String boxText(wxDialog& dialog)
{
    if (auto* box = dynamic_cast<gw::CustomDialog*>(&dialog))
        if (box->bodyLabel)
            return String(box->bodyLabel->GetLabel());
    if (auto* message = dynamic_cast<wxMessageDialog*>(&dialog))
        return String(message->GetMessage());
    return String(dialog.GetTitle());
}

// A definition with a region; with CANDATA buffers when asked.
std::shared_ptr<vellora::Vdf> receiverDefinition(bool buffers)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vdf->setName(String("BASE"));
    vellora::Region* region = vdf->createRegion();
    region->setName(String("CAL"));
    // The region reaches from 0 to 0x10000 and so encloses the buffer parameter at 0x200.
    region->setRange(0, 0x10000);
    region->setPresent(true);
    if (buffers) {
        vellora::Parameter* p = vdf->createParameter();
        // One parameter with such a name is enough for the export to accept the receiver; without
        // it the export refuses the definition.
        p->setName("candata1_m01w1");
        p->setDataType(7);
        p->setAddress(0x200, 2);
    }
    return vdf;
}

// Runs the export with both prompts replaced by recorders. A test sets pickOk, receiver and
// answers, calls run(), and then reads what was asked, which boxes appeared and what was
// remembered in the user settings.
class RadioTelExportTest : public ::testing::Test
{
protected:
    RadioTelExportTest()
    {
        // The receiver remembered from an earlier export. It differs from the identity below, so a
        // test can tell whether the export has replaced it.
        UserSettings::instance().options().telcomVdfName = String("OLD");
        UserSettings::instance().options().telcomVdfVersion = String("0.9");
        identity.setString("Name", "BASE");
        identity.setString("Version", "2.1");
        identity.setString("FileSha1", "abc");
        // Notes the remembered name and key before deciding, so a cancelled pick is recorded too.
        // No value means Cancel.
        prompts.pickReceiver = [this](wxWindow*, const std::string& name,
                                      const std::string& key) -> std::optional<RadioReceiver> {
            picked.emplace_back(name, key);
            if (!pickOk)
                return std::nullopt;
            return RadioReceiver{identity, receiver};
        };
        // Hands out the prepared answers in order and returns an empty string, which is Cancel,
        // once they run out. With one answer the definition dialog gets a path and the aspect
        // dialog is cancelled.
        prompts.chooseSaveFile = [this](wxWindow*, const String& title, const String& folder,
                                        const String& file, const String&) {
            asked.push_back(title);
            folders.push_back(folder);
            files.push_back(file);
            if (answers.empty())
                return String();
            const String answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        parent = new wxFrame(nullptr, wxID_ANY, "view", wxPoint(40, 40), wxSize(300, 200));
        parent->Show();
    }
    ~RadioTelExportTest() override
    {
        // Set just when the last run produced a report. It goes before the parent window, and the
        // pending calls then finish the deferred deletion.
        if (report)
            report->Destroy();
        delete parent;
        korr::testing::runPendingCalls();
    }
    String path(const char* name) const { return korr::testing::pathText(dir / name); }
    // Runs one export and collects the message boxes, answering them with OK. The hook ends with
    // this call, so a box opened later from the report needs a hook of its own. The result is null
    // when nothing was exported.
    RadioTelExportedDialog* run()
    {
        const gw::ModalRunnerHook::Scope box([this](wxDialog& d) {
            boxes.push_back(boxText(d));
            return int(wxID_OK);
        });
        report = exportRadioTelemetry(parent, transmitter.calibration, prompts);
        return report;
    }

    korr::testing::TempDir dir;
    vellora::test::LogCodeDefinition transmitter;
    // Has buffers by default; a test that wants a refusal replaces it before calling run().
    std::shared_ptr<vellora::Vdf> receiver = receiverDefinition(true);
    vellora::EcuIdentity identity;
    bool pickOk = true;
    RadioTelExportPrompts prompts;
    std::vector<std::pair<std::string, std::string>> picked;
    std::vector<String> asked, folders, files, answers, boxes;
    wxFrame* parent = nullptr;
    RadioTelExportedDialog* report = nullptr;
};

TEST_F(RadioTelExportTest, ThePickedReceiverIsRememberedBeforeTheFilesAndACancelWritesNothing)
{
    // A cancelled pick ends the export before any file dialog and leaves the remembered receiver
    // alone.
    pickOk = false;
    EXPECT_FALSE(run());
    EXPECT_EQ(picked, (std::vector<std::pair<std::string, std::string>>{{"OLD", "0.9"}}));
    EXPECT_EQ(UserSettings::instance().options().telcomVdfName, String("OLD"));
    EXPECT_TRUE(asked.empty());

    // Without "ModelBuildID" the version is the build key; the definition
    // dialog's cancel keeps the receiver and asks nothing more.
    pickOk = true;
    // With no answers prepared, the first file dialog is cancelled. The receiver is already stored
    // by then, so the next export starts from it.
    EXPECT_FALSE(run());
    EXPECT_EQ(UserSettings::instance().options().telcomVdfName, String("BASE"));
    EXPECT_EQ(UserSettings::instance().options().telcomVdfVersion, String("2.1"));
    EXPECT_EQ(asked, std::vector<String>{String("Save ECU Definition File")});

    // The aspect dialog's cancel writes nothing either.
    answers = {path("rx.vdf")};
    EXPECT_FALSE(run());
    // The name and version stored by the previous run come back as the picker's arguments.
    EXPECT_EQ(picked.back(), (std::pair<std::string, std::string>{"BASE", "2.1"}));
    // The recorders are not cleared between runs: one title from the run before and two from this
    // one, so index 2 is the aspect dialog.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], String("Save Aspect File"));
    EXPECT_EQ(files[2], String("rx.aspectx")) << "the name alone: the folder goes apart";
    EXPECT_EQ(folders[2], korr::testing::pathText(dir.path()));
    // The folder is remembered as soon as the definition's path is chosen, although the export was
    // cancelled and no file exists.
    EXPECT_EQ(UserSettings::instance().lastPackageFolder(), korr::testing::pathText(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir / "rx.vdf"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RadioTelExportTest, AReceiverWithoutBuffersIsRefusedAndNotRemembered)
{
    // The buffers are checked before the receiver is stored and before any file dialog, so both
    // must be untouched after the refusal.
    receiver = receiverDefinition(false);
    EXPECT_FALSE(run());
    EXPECT_EQ(boxes, std::vector<String>{String("VDF file does not have CANDATA channels.")});
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(UserSettings::instance().options().telcomVdfName, String("OLD"));
}

TEST_F(RadioTelExportTest, AGeneratorThatFailsIsReported)
{
    // Both dialogs are answered, but the folder does not exist, so the failure comes from writing
    // the files and not from a cancel.
    answers = {path("missing/rx.vdf"), path("missing/rx.aspectx")};
    EXPECT_FALSE(run());
    EXPECT_EQ(boxes, std::vector<String>{String("Failed to create package.")});
}

TEST_F(RadioTelExportTest, WritesBothFilesAndReportsThemWithTheirLinks)
{
    answers = {path("rx.vdf"), path("rx.aspectx")};
    RadioTelExportedDialog* d = run();
    ASSERT_TRUE(d);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "rx.vdf"));
    EXPECT_TRUE(std::filesystem::exists(dir / "rx.aspectx"));
    EXPECT_EQ(d->GetTitle(), wxString("Exported Radio Telemetry"));
    EXPECT_TRUE(d->IsShown());
    // The report is modeless: run() returns while it is still shown, and the test can go on to use
    // its panel.
    EXPECT_FALSE(d->IsModal());
    RadioTelExportedPanel& panel = *d->panel();
    EXPECT_EQ(panel.definitionPath(), path("rx.vdf"));
    EXPECT_EQ(panel.aspectPath(), path("rx.aspectx"));

    std::vector<String> explored, applied;
    // Stand in for the real actions, so that following a link records a path and opens or applies
    // nothing.
    panel.showInFileExplorer = [&](const String& p) {
        explored.push_back(p);
        return true;
    };
    panel.applyAspect = [&](const String& p) { applied.push_back(p); };
    panel.followLink(String("explore_vdf"));
    panel.followLink(String("explore_aspect"));
    panel.followLink(String("apply_aspect"));
    // A link the panel does not know is ignored: it adds to neither list below.
    panel.followLink(String("elsewhere"));
    EXPECT_EQ(explored, (std::vector<String>{path("rx.vdf"), path("rx.aspectx")}));
    EXPECT_EQ(applied, std::vector<String>{path("rx.aspectx")});

    // No to the question installs nothing and shows nothing more.
    std::vector<String> questions;
    {
        // Answers No, so the test stops at the question and never installs a definition on the
        // machine it runs on.
        const gw::ModalRunnerHook::Scope box([&](wxDialog& b) {
            questions.push_back(boxText(b));
            return int(wxID_NO);
        });
        panel.followLink(String("install_vdf"));
    }
    EXPECT_EQ(questions, std::vector<String>{String("Install \"rx.vdf\"?")});
}

// The page is made by a static function from the two paths, so no window is needed. Its link
// targets are the strings that followLink() takes, so a target renamed here has to be renamed
// there as well.
TEST(RadioTelExport, TheReportPageVerbatim)
{
    EXPECT_EQ(
        RadioTelExportedPanel::reportPage(String("/d/rx.vdf"), String("/d/rx.aspectx")),
        String("<html><body><p><b>Radio Telemetry was exported successfully.</b></p><p>Installing "
               "the ECU definition file on the computer that will connect to the Base Station "
               "Receiver Module will mean that the exported channels will be available.</p><p>The "
               "Aspect file can also be applied to the calibration of the Base Station Receiver "
               "Module in order to configure the CAN ID codes.</p><p><b>ECU definition "
               "file:</b><br /><i>/d/rx.vdf</i></p><p><b>Aspect file:</b><br "
               "/><i>/d/rx.aspectx</i></p><p><a href=\"install_vdf\">Install ECU definition on "
               "this computer</a><br /><a href=\"explore_vdf\">Open ECU definition in "
               "Explorer</a><br /><a href=\"explore_aspect\">Open Aspect in Explorer</a><br /><a "
               "href=\"apply_aspect\">Apply Aspect to current calibration.</a><br "
               "/></p></body></html>"));
}

// The last extension alone is replaced: "rx.v2.vdf" keeps its ".v2" and becomes "rx.v2.aspectx",
// while "rx" without one has the extension added.
TEST(RadioTelExport, TheAspectIsProposedBesideTheDefinition)
{
    const struct
    {
        const char* definition;
        const char* aspect;
    } cases[] = {
        {"/d/rx.vdf", "/d/rx.aspectx"},
        {"/d/rx", "/d/rx.aspectx"},
        {"/d/rx.v2.vdf", "/d/rx.v2.aspectx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(proposedAspectPath(String(c.definition)), String(c.aspect)) << c.definition;
}

} // namespace radio_export_test
