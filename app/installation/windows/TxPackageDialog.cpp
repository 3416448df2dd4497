/*
 * Collects the contents of a package from the controls and writes it. The constructor builds the
 * controls, loads the stored geometry and firmware folders, and only then connects the signals
 * that drive updateEnabling and rememberFolder. On accept, choices() takes a snapshot of the
 * controls, the free function fillPackage checks it and fills a TxPackage, and the package goes
 * through a temporary file to the target. The settings() list serves both loading in the
 * constructor and saving in the destructor.
 */
#include "app/installation/windows/TxPackageDialog.h"

#include "app/installation/EcuFileType.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/TempFiles.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RadioButton.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/FileSelectionList.h"
#include "gui/windows/ModalLoop.h"

#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

void helpId(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

// The builder's messages as the toolkit's boxes. An error box in an
// automated run shows nothing and keeps its text as the last message; the
// builder stops either way.
class DialogPrompts : public IPackagePrompts
{
public:
    // The parent is borrowed, not owned. The object lives on the stack of
    // TxPackageDialog::fillPackage, so the dialog outlives it.
    explicit DialogPrompts(wxWindow* parent) : parent_(parent) {}
    void error(const String& message) override { gw::showError(message, wxOK, parent_); }
    bool askYesNo(const String& message) override
    {
        // Only wxID_YES counts as agreement; any other result is a no.
        return gw::AppMessageBox(message, wxYES_NO | wxICON_QUESTION, parent_) == wxID_YES;
    }

private:
    wxWindow* parent_;
};

// In these filters the text before a bar is shown to the user and the part after it holds the
// patterns, separated by semicolons. The calibration filter holds two such pairs.
const char* const kFirmwareFilter = "Firmware Files (*.fin;*.bin;*.finx)|*.fin;*.bin;*.finx";
const char* const kCalibrationFilter = "Calibrations (*.cal)|*.cal|All Files (*.*)|*.*";
const char* const kTemplateFilter = "Conversion Templates (*.cvt)|*.cvt";

std::vector<String> definitionPatterns()
{
    std::vector<String> patterns;
    // Each kind is asked for on its own, so the list receives three separate patterns, in the
    // order 1, 2, 4.
    for (unsigned kind : {1u, 2u, 4u})
        patterns.push_back(ecuFileTypePattern(kind));
    return patterns;
}

} // namespace

TxPackageDialog::TxPackageDialog(wxWindow* parent, PackageDialogServices services)
    : Dialog(parent, korr::translate(String("Create Package")),
             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      services_(services)
{
    // May be null: the dialog then works without remembered folders, and each use below has to
    // test for it.
    korr::UserSettings* user = services_.settings;
    const int border = gw::defaultBorder();

    currentTabs_ = new gw::CheckBox(this, korr::translate(String("Current default tabs")));
    currentTabButtons_ = new gw::CheckBox(this, korr::translate(String("Current tab buttons")));
    currentColours_ = new gw::CheckBox(this, korr::translate(String("Current colour scheme")));
    auto* definitionsDivider =
        new gw::LabelDivider(this, korr::translate(String("ECU Definition Files")));
    currentDefinition_ =
        new gw::CheckBox(this, korr::translate(String("Include current ECU definition")));
    definitions_ = new FileSelectionList(this, user ? user->folders().lastVdf : String(),
                                         EcuDefinitionFileFilter(), definitionPatterns());
    auto* firmwareDivider = new gw::LabelDivider(this, korr::translate(String("Firmware")));
    upgrade_ = new gw::CheckBox(this, korr::translate(String("Upgrade Firmware To")));
    firmware1_ = new gw::FileBrowseEdit(this, "...");
    additional_ = new gw::Label(this, korr::translate(String("Additional Firmware")));
    additional_->SetToolTip(korr::translate(
        String("Enables creating upgrade packages that also update the base ECU version on ECUs "
               "with a CoProcessor, if out of date.")));
    firmware2_ = new gw::FileBrowseEdit(this, "...");
    // wxRB_GROUP starts a new group, and the two radio buttons created next join it. Their order
    // of creation therefore matters: exactly one of the three is on at a time.
    upload_ = new gw::RadioButton(this, korr::translate(String("Upload cal")), wxRB_GROUP);
    convert_ = new gw::RadioButton(this, korr::translate(String("Convert cal in user ECU")));
    erase_ = new gw::RadioButton(this, korr::translate(String("Erase cal to defaults")));
    forceVerify_ = new gw::CheckBox(this, korr::translate(String("Force Verify ECU Information")));
    auto* calibrationDivider = new gw::LabelDivider(this, korr::translate(String("Calibration")));
    calibration_ = new gw::FileBrowseEdit(this, "...");
    currentCalibration_ = new gw::CheckBox(this, korr::translate(String("Current calibration")));
    auto* templatesDivider =
        new gw::LabelDivider(this, korr::translate(String("Conversion Templates")));
    templates_ = new FileSelectionList(this, user ? user->folders().lastConvFolder : String(),
                                       korr::translate(String(kTemplateFilter)), {"*.cvt"});
    auto* passwordsLabel = new gw::Label(this, korr::translate(String("Passwords")));
    passwords_ = new gw::RichTextEdit(this, String(), wxTE_MULTILINE, "text");
    // Labelled as create but carrying wxID_OK, so unlike in the backup dialog no click handler is
    // bound here.
    auto* ok = new gw::Button(this, korr::translate(String("C&reate")), 0, wxID_OK);
    auto* cancel = new gw::Button(this, korr::translate(String("&Cancel")), 0, wxID_CANCEL);

    // Erase replaces the group's first button as the default. The upgrade box starts unticked, so
    // these defaults show only greyed until the user ticks it.
    erase_->SetValue(true);
    forceVerify_->SetValue(true);
    // A program without a colour scheme of its own has none to pack.
    currentColours_->Enable(services_.host && services_.host->canSaveColourScheme());
    for (gw::FileBrowseEdit* firmware : {firmware1_, firmware2_})
        firmware->setWildcard(korr::translate(String(kFirmwareFilter)));
    calibration_->setWildcard(korr::translate(String(kCalibrationFilter)));
    if (user)
        calibration_->setDirectory(user->folders().lastCal);
    // Makes the field six lines high, using the larger of the two heights: 16 and 15 give 96
    // pixels. The -1 sets no minimum width, as the sizer stretches the field anyway.
    const int lineHeight = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPixelSize().y;
    passwords_->SetMinSize(wxSize(-1, 6 * std::max(lineHeight, GetCharHeight())));

    helpId("TxPackageDialog/tabs", currentTabs_);
    helpId("TxPackageDialog/layoutFileButtons", currentTabButtons_);
    helpId("TxPackageDialog/colourConfig", currentColours_);
    helpId("TxPackageDialog/currentEcuDef", currentDefinition_);
    helpId("TxPackageDialog/ecuDefs", definitions_);
    helpId("TxPackageDialog/firmwareFileCheck", upgrade_);
    helpId("TxPackageDialog/firmwareFile", firmware1_);
    helpId("TxPackageDialog/firmwareFileCheck2", additional_);
    helpId("TxPackageDialog/firmwareFile2", firmware2_);
    helpId("TxPackageDialog/uploadCal", upload_);
    helpId("TxPackageDialog/uploadConvert", convert_);
    helpId("TxPackageDialog/uploadErase", erase_);
    helpId("TxPackageDialog/forceVerifyEcuInfo", forceVerify_);
    helpId("TxPackageDialog/calibrationFile", calibration_);
    helpId("TxPackageDialog/currentCalCheck", currentCalibration_);
    helpId("TxPackageDialog/passwords", passwords_);
    helpId("TxPackageDialog/okButton", ok);
    helpId("TxPackageDialog/cancelButton", cancel);

    auto* column = new wxBoxSizer(wxVERTICAL);
    // Proportion 0 keeps a control at its own height, 1 lets it share the spare height. Only the
    // two file lists pass 1, so they grow equally when the dialog is made taller.
    const auto row = [&](wxWindow* window, int proportion = 0) {
        column->Add(window, proportion, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    };
    row(currentTabs_);
    row(currentTabButtons_);
    row(currentColours_);
    row(definitionsDivider);
    row(currentDefinition_);
    row(definitions_, 1);
    row(firmwareDivider);
    // Puts a caption and its field on one line; the field takes all the width the caption leaves.
    const auto pair = [&](wxWindow* left, wxWindow* right) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(left, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
        line->Add(right, 1, wxALIGN_CENTER_VERTICAL);
        column->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    };
    pair(upgrade_, firmware1_);
    pair(additional_, firmware2_);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    // The casts give the braced list one common element type; without them the loop could not
    // deduce it from mixed pointer types.
    for (wxWindow* radio : {static_cast<wxWindow*>(upload_), static_cast<wxWindow*>(convert_),
                            static_cast<wxWindow*>(erase_)})
        radios->Add(radio, 0, wxRIGHT, border);
    column->Add(radios, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    row(forceVerify_);
    row(calibrationDivider);
    row(calibration_);
    row(currentCalibration_);
    row(templatesDivider);
    row(templates_, 1);
    row(passwordsLabel);
    row(passwords_);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);
    column->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizer(column);
    SetMinSize(column->GetMinSize());
    // IncTo raises width and height separately, so no control is cut off: with 400 x 400 and a
    // column needing 350 x 620 the dialog becomes 400 x 620.
    wxSize size = FromDIP(wxSize(400, 400));
    size.IncTo(column->GetMinSize());
    SetSize(size);
    Centre();

    // Loading comes after the default size and centring, so that a stored geometry replaces them,
    // and before the firmware folders are used just below.
    if (user)
        settings().load(*user);
    // The firmware fields start in the folder each was last used in; before
    // that (both texts empty at a first use) in the last firmware folder.
    const String lastFin = user ? user->folders().lastFin : String();
    firmware1_->setDirectory(fin1Folder_.empty() ? lastFin : fin1Folder_);
    firmware2_->setDirectory(fin2Folder_.empty() ? lastFin : fin2Folder_);

    // The signals are connected only now, so setting the defaults and start folders above neither
    // runs the enabling rule nor writes to the user settings. The updateEnabling call at the end
    // brings the controls in line once.
    upgrade_->toggled.connect(this, [this](bool) { updateEnabling(); });
    currentCalibration_->toggled.connect(this, [this](bool) { updateEnabling(); });
    for (gw::RadioButton* radio : {upload_, convert_, erase_})
        radio->valueChanged.connect(this, [this](bool) { updateEnabling(); });
    // The member pointer tells rememberFolder which of the user's folders to change, so one method
    // serves all the lists and fields.
    definitions_->folderChosen.connect(this, [this](const String& folder) {
        rememberFolder(&korr::UserFolders::lastVdf, folder);
    });
    templates_->folderChosen.connect(this, [this](const String& folder) {
        rememberFolder(&korr::UserFolders::lastConvFolder, folder);
    });
    // The pointer refers to a member of the dialog and is captured by value, so it stays valid
    // after the loop ends; a reference to the loop variable would not.
    for (String* remembered : {&fin1Folder_, &fin2Folder_}) {
        gw::FileBrowseEdit* firmware = remembered == &fin1Folder_ ? firmware1_ : firmware2_;
        firmware->changed.connect(this, [this, remembered](const String& path) {
            const String folder = path.empty() ? String() : korr::parentPath(path);
            // Clearing a field keeps its remembered text. The two texts stay apart, but both
            // fields share lastFin, where the later choice wins: C:\A\x.bin in the first and then
            // C:\B\y.bin in the second give fin1 C:\A, fin2 C:\B and, if both folders exist,
            // lastFin C:\B.
            if (!folder.empty())
                *remembered = folder;
            rememberFolder(&korr::UserFolders::lastFin, folder);
        });
    }
    calibration_->changed.connect(this, [this](const String& path) {
        rememberFolder(&korr::UserFolders::lastCal,
                       path.empty() ? String() : korr::parentPath(path));
    });
    updateEnabling();
}

TxPackageDialog::~TxPackageDialog()
{
    // This must stay in the destructor's body, where the window and both texts still exist for the
    // list to read. It runs however the dialog was closed, so a cancelled one also keeps its
    // geometry and folders.
    if (services_.settings)
        settings().save(*services_.settings);
}

// The entries capture this, so a list must not outlive the dialog. Building it anew for each use
// keeps the keys for loading and saving the same.
korr::SettingsPropertyList TxPackageDialog::settings()
{
    korr::SettingsPropertyList list;
    list.push_back(gw::GeometrySetting(String("TxPackageDialog/geometry"), this));
    list.add(
        "TxPackageDialog/fin1", [this] { return korr::Variant(fin1Folder_); },
        [this](const korr::Variant& v) { fin1Folder_ = v.toString(); });
    list.add(
        "TxPackageDialog/fin2", [this] { return korr::Variant(fin2Folder_); },
        [this](const korr::Variant& v) { fin2Folder_ = v.toString(); });
    return list;
}

int TxPackageDialog::ShowModal()
{
    return gw::runModalLoop(*this, [this] { return Dialog::ShowModal(); });
}

// Works out each state from the current values, so it can run at any time and in any order. It
// changes only the enabling, never the values: unticking the upgrade box and ticking it again
// brings back the earlier choices.
void TxPackageDialog::updateEnabling()
{
    const bool upgrade = upgrade_->GetValue();
    const bool upload = upload_->GetValue();
    for (wxWindow* window : {static_cast<wxWindow*>(firmware1_), static_cast<wxWindow*>(firmware2_),
                             static_cast<wxWindow*>(additional_), static_cast<wxWindow*>(upload_),
                             static_cast<wxWindow*>(convert_), static_cast<wxWindow*>(erase_),
                             static_cast<wxWindow*>(forceVerify_)})
        window->Enable(upgrade);
    // With upgrade and upload on, the field is open until "Current calibration" is ticked. That
    // box itself must not depend on its own value, or it could not be unticked again.
    calibration_->Enable(upgrade && upload && !currentCalibration_->GetValue());
    currentCalibration_->Enable(upgrade && upload);
}

void TxPackageDialog::rememberFolder(String korr::UserFolders::*folder, const String& chosen)
{
    korr::UserSettings* user = services_.settings;
    // An empty or missing folder would be a useless start folder next time, so the old one stays.
    // An unchanged folder returns here too, which spares a save for each further file chosen in
    // it.
    if (!user || chosen.empty() || !korr::directoryExists(chosen) ||
        user->folders().*folder == chosen)
        return;
    user->folders().*folder = chosen;
    user->save();
}

PackageChoices TxPackageDialog::choices() const
{
    PackageChoices c;
    c.currentTabs = currentTabs_->GetValue();
    c.currentTabButtons = currentTabButtons_->GetValue();
    // A disabled box counts as unticked here, so a host that cannot save a colour scheme is never
    // asked for one through this choice. The other values are taken even from disabled controls:
    // firmware1 may hold a path while upgradeFirmware is false.
    c.currentColourScheme = currentColours_->IsEnabled() && currentColours_->GetValue();
    c.includeCurrentDefinition = currentDefinition_->GetValue();
    c.definitions = definitions_->paths();
    c.upgradeFirmware = upgrade_->GetValue();
    c.firmware1 = firmware1_->value();
    c.firmware2 = firmware2_->value();
    c.uploadCal = upload_->GetValue();
    c.convertCal = convert_->GetValue();
    c.eraseCal = erase_->GetValue();
    c.forceVerify = forceVerify_->GetValue();
    c.calibration = calibration_->value();
    c.currentCalibration = currentCalibration_->GetValue();
    c.templates = templates_->paths();
    c.passwords = passwords_->text();
    c.tempFolder = korr::tempFolder();
    return c;
}

bool TxPackageDialog::fillPackage(TxPackage& package)
{
    // The host is dereferenced below, so without one nothing is filled and accept stops.
    if (!services_.host)
        return false;
    DialogPrompts prompts(this);
    // The txcore:: prefix is needed: inside the class the plain name finds only the member with
    // one parameter, which hides the free function.
    return txcore::fillPackage(choices(), *services_.host, prompts, package);
}

void TxPackageDialog::accept()
{
    // The package is local to this call, so a new try after a failure starts from an empty one and
    // reads the controls again.
    TxPackage package(services_.host);
    // The checks come before the question for a target, so the user is not asked for a file that
    // would then not be written.
    if (!fillPackage(package))
        return;
    const String target =
        askPackageTarget(this, korr::translate(String("Save Package File")), services_);
    if (target.empty())
        return;
    String temp;
    try {
        // If this call throws, temp is still empty, which is what the handler tests before
        // deleting.
        temp = korr::newTempFileName("pkg");
        // Lives inside the try, so leaving it by an exception restores the cursor before the
        // handler shows its message.
        wxBusyCursor busy;
        package.save(temp);
    } catch (const korr::Exception& e) {
        if (!temp.empty())
            (void)korr::deleteFile(temp);
        gw::showError(e.message(), wxOK, this);
        return;
    }
    if (!copyPackageToTarget(this, temp, target))
        return;
    (void)korr::deleteFile(temp);
    // The message uses this dialog's target while the dialog is still open; Dialog::accept comes
    // last because it closes it.
    announcePackage(this, target);
    Dialog::accept();
}

} // namespace txcore
