// The Colours page of the preferences, driven through its own buttons and
// scheme list: which schemes it lists and when, picking one, adding one
// (the name prompt, the question before replacing, names that are no file
// name), removing one, and the import and export file choosers. The boxes
// and choosers are answered by the modal runner; the schemes live in a
// temporary installation and user folder.
#include "app/settings/windows/ColourPropertyPanel.h"

#include "app/settings/AppSettings.h"
#include "app/settings/ColourSchemes.h"
#include "app/settings/UserSettings.h"
#include "app/settings/windows/UserSettingsWindows.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/runtime/files/Files.h"
#include "gui/controls/ComboBox.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/graphics/testsupport/DisplayScale.h"
#include "gui/graphics/testsupport/Settle.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowSnapshot.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/ModalLoop.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

namespace fs = std::filesystem;
namespace gw = korr::gui::wx;
using korr::ColourPropertyPanel;
using korr::String;
using korr::UserSettings;
using korr::testing::pathText;

namespace {

// What a dialog shown by the page was, and how it was answered.
struct Shown
{
    std::string kind; // "prompt", "box", "open", "save"
    std::string title;
    std::string message;
    long style = 0;
    std::string wildcard;
    std::string folder;
};

template <class T>
T* findChild(wxWindow* root)
{
    for (wxWindow* child : root->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* deeper = findChild<T>(child))
            return deeper;
    }
    return nullptr;
}

// A click as the button's own event handler takes it.
void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

class ColourPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        fs::create_directories(installSchemes());
        user().setFilePath(pathText(dir / "roaming" / "user_settings.xml"));
        user().folders().lastSettings = pathText(dir.path());
        korr::colourSettings(user()).resetToDefaults();
        korr::gradientSettings(user()).resetToDefaults();
        runner.emplace([this](wxDialog& dialog) { return answerFor(dialog); });
    }
    void TearDown() override
    {
        delete frame;
        frame = nullptr;
        runner.reset();
        korr::colourSettings(user()).resetToDefaults();
        korr::gradientSettings(user()).resetToDefaults();
        user().folders().lastSettings.clear();
        user().setFilePath(String());
    }

    static UserSettings& user() { return UserSettings::instance(); }
    fs::path installSchemes() const { return dir / "install" / "colour_schemes"; }
    fs::path userSchemes() const { return fs::path(korr::userColourSchemeFolder().utf8_string()); }

    ColourPropertyPanel* makePage()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "colours", wxPoint(20, 20), wxSize(640, 480));
        page = new ColourPropertyPanel(frame);
        frame->Show();
        return page;
    }

    // A scheme whose one change is GaugeText in the colour given.
    static void writeScheme(const fs::path& file, const char* colour = "#010203")
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "<user_colours><colours><GaugeText value=\"" << colour
                            << "\"/></colours><gradients/></user_colours>";
    }

    std::vector<std::string> listed() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < page->schemeSelect()->count(); ++i)
            names.push_back(page->schemeSelect()->itemText(i).utf8_string());
        return names;
    }

    static korr::RgbaColour gaugeText()
    {
        return korr::colourSettings(user()).find(L"GaugeText")->colour();
    }

    int answerFor(wxDialog& dialog)
    {
        Shown seen;
        seen.title = dialog.GetTitle().utf8_string();
        if (auto* files = dynamic_cast<wxFileDialog*>(&dialog)) {
            seen.kind = files->GetWindowStyle() & wxFD_SAVE ? "save" : "open";
            seen.message = files->GetMessage().utf8_string();
            seen.wildcard = files->GetWildcard().utf8_string();
            seen.folder = files->GetDirectory().utf8_string();
            seen.style = files->GetWindowStyle();
            shown.push_back(seen);
            if (chosenFile.empty())
                return wxID_CANCEL;
            files->SetDirectory(pathText(chosenFile.parent_path()));
            files->SetPath(pathText(chosenFile));
            return wxID_OK;
        }
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog)) {
            seen.kind = "box";
            seen.message = box->GetMessage().utf8_string();
            seen.style = box->GetMessageDialogStyle();
            shown.push_back(seen);
            return boxAnswer;
        }
        if (auto* edit = findChild<gw::TextEdit>(&dialog)) {
            seen.kind = "prompt";
            shown.push_back(seen);
            if (typedName.empty())
                return wxID_CANCEL;
            edit->SetValue(wxString(typedName));
            return wxID_OK;
        }
        seen.kind = "other";
        shown.push_back(seen);
        return wxID_CANCEL;
    }

    korr::testing::TempDir dir;
    gw::ProgramGraphicsScope graphics;
    const UserSettings::MachineFolderScope machine{pathText(dir / "install")};
    const korr::RoamingDataOverrideScope roaming{pathText(dir / "roaming")};
    korr::UserSettingsWindows windows;
    std::optional<gw::ModalRunnerHook::Scope> runner;
    wxFrame* frame = nullptr;
    ColourPropertyPanel* page = nullptr;

    std::vector<Shown> shown;
    std::wstring typedName;
    int boxAnswer = wxID_NO;
    fs::path chosenFile;
};

TEST_F(ColourPageTest, TheControlsCarryTheirLabelsAndHelpIds)
{
    makePage();
    EXPECT_EQ(page->importButton()->GetLabel(), "Load");
    EXPECT_EQ(page->exportButton()->GetLabel(), "Save");
    EXPECT_TRUE(page->schemeSelect()->isReadOnly());
    EXPECT_NE(findChild<gw::Label>(page), nullptr);
    EXPECT_EQ(findChild<gw::Label>(page)->GetLabel(), "Scheme");
    EXPECT_TRUE(page->HasFlag(wxBORDER_SIMPLE));
    const std::pair<wxWindow*, const char*> ids[] = {
        {page->properties(), "ColourPropertyPanel/properties"},
        {page->importButton(), "ColourPropertyPanel/importButton"},
        {page->exportButton(), "ColourPropertyPanel/exportButton"},
        {page->addSchemeButton(), "ColourPropertyPanel/addSchemeButton"},
        {page->removeSchemeButton(), "ColourPropertyPanel/removeSchemeButton"},
        {page->schemeSelect(), "ColourPropertyPanel/schemeSelect"},
    };
    for (const auto& [window, id] : ids)
        EXPECT_EQ(korr::helpIdOf(window), id);

    // The row sits below the list, Load at the left, remove at the right.
    korr::testing::settle();
    const wxRect list = page->properties()->GetRect();
    EXPECT_GT(page->importButton()->GetPosition().y, list.GetBottom());
    EXPECT_LT(page->importButton()->GetPosition().x, page->schemeSelect()->GetPosition().x);
    EXPECT_LT(page->schemeSelect()->GetPosition().x, page->addSchemeButton()->GetPosition().x);
    EXPECT_LT(page->addSchemeButton()->GetPosition().x,
              page->removeSchemeButton()->GetPosition().x);
}

TEST_F(ColourPageTest, PreInstalledSchemesComeFirstAndEqualNamesAreBothListed)
{
    writeScheme(installSchemes() / "Night.qcm");
    writeScheme(installSchemes() / "Amber.qcm");
    writeScheme(installSchemes() / "notes.txt");
    writeScheme(userSchemes() / "Night.qcm");
    writeScheme(userSchemes() / "Mine.QCM");
    makePage();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Amber", "Night", "Mine", "Night"}));
    ASSERT_EQ(page->schemePaths().size(), 4u);
    EXPECT_EQ(page->schemePaths()[1], pathText(installSchemes() / "Night.qcm"));
    EXPECT_EQ(page->schemePaths()[3], pathText(userSchemes() / "Night.qcm"));
}

TEST_F(ColourPageTest, AMissingPreInstalledFolderListsNothingAndIsNotMade)
{
    fs::remove_all(dir / "install");
    writeScheme(userSchemes() / "Mine.qcm");
    makePage();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Mine"}));
    EXPECT_FALSE(fs::exists(installSchemes()));
}

// The dialog's page container hides the old page and shows the new one: a
// scheme copied in meanwhile is listed without reopening the dialog.
TEST_F(ColourPageTest, ShowingOrHidingThePageRebuildsTheList)
{
    makePage();
    EXPECT_TRUE(listed().empty());
    writeScheme(userSchemes() / "Late.qcm");
    page->Hide();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Late"}));
    writeScheme(userSchemes() / "Later.qcm");
    page->Show();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Late", "Later"}));
    page->schemeSelect()->setSelection(0);
    page->Show();
    EXPECT_EQ(page->schemeSelect()->selection(), -1);
}

TEST_F(ColourPageTest, PickingASchemeLoadsItWithoutSaving)
{
    writeScheme(userSchemes() / "Mine.qcm", "#0A0B0C");
    makePage();
    page->schemeSelect()->setSelection(0);
    EXPECT_EQ(gaugeText(), (korr::RgbaColour{10, 11, 12, 255}));
    EXPECT_FALSE(fs::exists(dir / "roaming" / "user_settings.xml"));
}

// A picked scheme that does not read changes no colour and reaches the
// application's handler.
TEST_F(ColourPageTest, ASchemeThatDoesNotReadChangesNoColour)
{
    writeScheme(userSchemes() / "Mine.qcm", "#0A0B0C");
    makePage();
    page->schemeSelect()->setSelection(0);
    std::ofstream(userSchemes() / "Mine.qcm") << "<user_colours><colours><GaugeText value=";
    EXPECT_THROW(page->onSchemeSelected(0), korr::ArchiveException);
    EXPECT_EQ(gaugeText(), (korr::RgbaColour{10, 11, 12, 255}));
}

TEST_F(ColourPageTest, AddingASchemeAsksForANameAndBeforeReplacingOne)
{
    makePage();
    korr::colourSettings(user()).find(L"GaugeText")->setColour(korr::RgbaColour{1, 1, 1, 255});

    // Cancel: nothing.
    click(page->addSchemeButton());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "prompt");
    EXPECT_NE(shown[0].title.find("Add Scheme"), std::string::npos) << shown[0].title;
    EXPECT_TRUE(listed().empty());

    typedName = L"Mine";
    click(page->addSchemeButton());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Mine"}));
    const fs::path file = userSchemes() / "Mine.qcm";
    ASSERT_TRUE(fs::exists(file));

    // The name exists: No (the default) keeps the file.
    korr::colourSettings(user()).find(L"GaugeText")->setColour(korr::RgbaColour{2, 2, 2, 255});
    shown.clear();
    boxAnswer = wxID_NO;
    click(page->addSchemeButton());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, "box");
    EXPECT_EQ(shown[1].message, "Overwrite existing scheme \"Mine\"?");
    EXPECT_TRUE(shown[1].style & wxNO_DEFAULT);
    EXPECT_TRUE(shown[1].style & wxICON_QUESTION);
    EXPECT_TRUE(shown[1].style & wxYES_NO);
    user().loadColourScheme(pathText(file));
    EXPECT_EQ(gaugeText(), (korr::RgbaColour{1, 1, 1, 255}));

    // Yes replaces it, and it is listed once.
    korr::colourSettings(user()).find(L"GaugeText")->setColour(korr::RgbaColour{2, 2, 2, 255});
    boxAnswer = wxID_YES;
    click(page->addSchemeButton());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Mine"}));
    korr::colourSettings(user()).resetToDefaults();
    user().loadColourScheme(pathText(file));
    EXPECT_EQ(gaugeText(), (korr::RgbaColour{2, 2, 2, 255}));
}

// The typed name is used as one file name: one that would reach another
// folder is refused with the reason and writes nothing. (A NUL cannot be
// typed into the prompt; the name rules are tested with the settings.)
TEST_F(ColourPageTest, ANameThatIsNoFileNameFailsWithTheReason)
{
    makePage();
    fs::create_directories(userSchemes() / "sub");
    for (const std::wstring& name : {std::wstring(L"sub/Mine"), std::wstring(L"../Mine"),
                                     std::wstring(L".."), std::wstring(L".")}) {
        SCOPED_TRACE(String(name).utf8_string());
        shown.clear();
        typedName = name;
        click(page->addSchemeButton());
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].kind, "box");
        EXPECT_TRUE(shown[1].style & wxICON_ERROR);
        const std::string heading = "Failed to save colour scheme.\r\n";
        EXPECT_EQ(shown[1].message.substr(0, heading.size()), heading);
        EXPECT_GT(shown[1].message.size(), heading.size());
    }
    EXPECT_TRUE(fs::is_empty(userSchemes() / "sub"));
    EXPECT_FALSE(fs::exists(userSchemes().parent_path() / "Mine.qcm"));
    EXPECT_TRUE(listed().empty());
}

TEST_F(ColourPageTest, OnlyUserSchemesAreRemoved)
{
    writeScheme(installSchemes() / "Shipped.qcm");
    writeScheme(userSchemes() / "Mine.qcm");
    makePage();

    // Nothing selected: nothing happens.
    click(page->removeSchemeButton());
    EXPECT_TRUE(shown.empty());

    page->schemeSelect()->setSelection(0);
    click(page->removeSchemeButton());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, "Cannot remove pre-installed schemes");
    EXPECT_TRUE(shown[0].style & wxICON_WARNING);
    EXPECT_TRUE(fs::exists(installSchemes() / "Shipped.qcm"));

    page->schemeSelect()->setSelection(1);
    click(page->removeSchemeButton());
    EXPECT_FALSE(fs::exists(userSchemes() / "Mine.qcm"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Shipped"}));
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(ColourPageTest, ExportIntoTheUserFolderListsAtOnceAndImportAddsNothing)
{
    makePage();
    korr::colourSettings(user()).find(L"GaugeText")->setColour(korr::RgbaColour{7, 8, 9, 255});
    chosenFile = userSchemes() / "Exported.qcm";
    click(page->exportButton());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "save");
    EXPECT_EQ(shown[0].message, "Export Colours");
    EXPECT_EQ(shown[0].wildcard, "Colour Schemes (*.qcm)|*.qcm");
    EXPECT_EQ(shown[0].folder, dir.path().string());
    EXPECT_TRUE(shown[0].style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Exported"}));
    EXPECT_EQ(user().folders().lastSettings, pathText(userSchemes()));
    // The settings were saved with the colours.
    ASSERT_TRUE(fs::exists(dir / "roaming" / "user_settings.xml"));

    korr::colourSettings(user()).resetToDefaults();
    click(page->importButton());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, "open");
    EXPECT_EQ(shown[1].message, "Import Colours");
    EXPECT_TRUE(shown[1].style & wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(gaugeText(), (korr::RgbaColour{7, 8, 9, 255}));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Exported"}));
    // Importing saved the user settings with the imported colours.
    std::ifstream in(dir / "roaming" / "user_settings.xml");
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("GaugeText"), std::string::npos);
}

TEST_F(ColourPageTest, ACancelledChooserKeepsTheFolderAndTheColours)
{
    makePage();
    writeScheme(dir / "elsewhere" / "Other.qcm");
    const String folder = user().folders().lastSettings;
    chosenFile.clear();
    click(page->importButton());
    click(page->exportButton());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(user().folders().lastSettings, folder);
    EXPECT_TRUE(korr::colourSettings(user()).find(L"GaugeText")->isDefault());
    EXPECT_FALSE(fs::exists(dir / "roaming" / "user_settings.xml"));

    String kept = folder;
    EXPECT_TRUE(ColourPropertyPanel::showFileDialog(page, String("Import Colours"), true, kept,
                                                    String(L"*.qcm"))
                    .empty());
    EXPECT_EQ(kept, folder);
}

// Pictures of the page for the reviewer: light and dark, 100 % and 150 %.
TEST_F(ColourPageTest, Screenshots)
{
    writeScheme(installSchemes() / "Shipped.qcm");
    writeScheme(userSchemes() / "Night Shift.qcm");
    struct Shot
    {
        const char* name;
        int theme;
        int scale;
    } shots[] = {
        {"colour_page_light_100.png", 0, 100},
        {"colour_page_dark_100.png", 1, 100},
        {"colour_page_light_150.png", 0, 150},
        {"colour_page_dark_150.png", 1, 150},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        korr::testing::ThemeScope theme(shot.theme);
        korr::testing::DisplayScale scale(shot.scale);
        const int side = 560 * shot.scale / 100;
        frame = new wxFrame(nullptr, wxID_ANY, "colours", wxPoint(10, 10), wxSize(side, side));
        page = new ColourPropertyPanel(frame);
        // Filled as the preferences fill it.
        user().defineColourProperties(page->properties()->model());
        page->properties()->refresh();
        page->schemeSelect()->setSelection(1);
        frame->Show();
        korr::testing::settle();
        wxBitmap bitmap;
        gw::renderWindowToBitmap(page, bitmap);
        EXPECT_TRUE(bitmap.ConvertToImage().SaveFile(
            korr::testing::screenshotPath(shot.name).string(), wxBITMAP_TYPE_PNG));
        delete frame;
        frame = nullptr;
    }
}

} // namespace
