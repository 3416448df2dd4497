// The upload browser on the toolkit's file dialog: what the dialog is built
// with for a calibration (or none), and a cancel that chooses nothing.
#include "app/mediator/windows/MediatorWindows.h"

#include "app/settings/UserSettings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Vdf.h"
#include "gui/windows/ModalLoop.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <wx/filedlg.h>

namespace {

namespace gw = korr::gui::wx;

// What the file dialog was built with; it is answered with Cancel.
struct SeenDialog
{
    std::string title;
    std::string wildcard;
    std::string folder;
    bool mustExist = false;
};

// Cancels a dialog in place of the user and notes how it was built. The lambda holds this object's
// address, so the runner must stay where it was constructed. The test makes one per case, so
// `seen` starts empty each time.
class CancellingRunner
{
public:
    std::optional<SeenDialog> seen;

private:
    gw::ModalRunnerHook::Scope runner_{[this](wxDialog& dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(&dialog);
        // Another kind of dialog is cancelled too but leaves `seen` empty, which the test then
        // reports.
        if (!files)
            return wxID_CANCEL;
        // The values are copied out while the dialog exists, since the test reads them only after
        // the browse call has returned. `mustExist` needs both flags.
        seen = SeenDialog{files->GetMessage().utf8_string(), files->GetWildcard().utf8_string(),
                          files->GetDirectory().utf8_string(),
                          files->HasFlag(wxFD_OPEN) && files->HasFlag(wxFD_FILE_MUST_EXIST)};
        return wxID_CANCEL;
    }};
};

// Builds a calibration whose definition has only a name and a version, the two parts the expected
// pattern is made of: "ABCDEFG" and "1.23" give *.ABCDEFG.1.23.cal.
std::shared_ptr<vellora::Calibration> calibrationFor(const char* name, const char* version,
                                                     bool padded)
{
    auto vdf = std::make_shared<vellora::Vdf>();
    vellora::EcuIdentity identity;
    identity.setString("Name", name);
    identity.setString("Version", version);
    vdf->setIdentity(identity);
    vdf->finishLoading();
    auto services = std::make_shared<vellora::EcuServices>();
    services->identityFilterPadding = padded;
    return std::make_shared<vellora::Calibration>(vdf, services);
}

TEST(UploadBrowser, OpensFromTheCalibrationsFolderFilteredByTheCalibration)
{
    korr::testing::TempDir dir;
    korr::UserSettings user{(dir / "user_settings.xml").wstring()};
    const std::filesystem::path folder = dir / "cals";
    std::filesystem::create_directories(folder);
    user.folders().baseCal = korr::String(folder.wstring());
    txcore::MediatorWindows windows(&user);
    const korr::String title("Choose a calibration file to upload");
    // Ends each expected wildcard. An entry for the calibration goes in front of it and so becomes
    // the dialog's first filter.
    const std::string plain = "Calibrations (*.cal)|*.cal|All files (*)|*";

    struct Case
    {
        const char* what;
        std::shared_ptr<vellora::Calibration> filter;
        std::string wildcard;
    };
    // The padded case expects four patterns in one entry: no space, a space after the name, after
    // the version, and after both.
    const Case cases[] = {
        {"no calibration: every calibration file", nullptr, plain},
        {"the ECU's files first", calibrationFor("ABCDEFG", "1.23", false),
         "ECU calibrations (*.ABCDEFG.1.23.cal)|*.ABCDEFG.1.23.cal|" + plain},
        {"with the padded names of older definitions", calibrationFor("ABCDEFG", "1.23", true),
         "ECU calibrations (*.ABCDEFG.1.23.cal)|*.ABCDEFG.1.23.cal;*.ABCDEFG .1.23.cal;"
         "*.ABCDEFG.1.23 .cal;*.ABCDEFG .1.23 .cal|" +
             plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CancellingRunner runner;
        EXPECT_TRUE(
            windows.browseCalibrationFor(CalibrationBrowseMode::Upload, title, c.filter.get())
                .empty());
        // Stops here if no file dialog was seen, as the lines below read the optional's value.
        ASSERT_TRUE(runner.seen);
        EXPECT_EQ(runner.seen->title, title.toUtf8());
        EXPECT_EQ(runner.seen->wildcard, c.wildcard);
        // Compared as paths, so that a different separator style makes no difference.
        EXPECT_EQ(std::filesystem::path(runner.seen->folder), folder);
        EXPECT_TRUE(runner.seen->mustExist);
    }
}

} // namespace
