/*
 * Builds the pages of the firmware update wizard that come before the programming itself: the
 * automatic summary, the choice of firmware, the two warning pages, the choice of calibration and
 * the list of steps. The pages pass nothing to each other directly; they write to the shared
 * IspSessionChoices object and to the wizard reached through owner(), and restore their controls
 * from the same object. A page checks its input in TransferDataFromWindow or canGoNext and stores
 * the accepted path after those checks, while isNextEnabled does a cheap test for the button.
 * Files, settings, the definition store and calibration conversion are reached through the
 * wizard's host or the vellora readers. Lasting preferences go to the user settings, and the file
 * histories are left alone in an automatic run.
 */
#include "app/file_operations/IspPages.h"

#include "app/calibration_tools/CalibrationBrowse.h"
#include "app/ports/windows/PortSelector.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AbstractFileBrowseEdit.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RadioButton.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

constexpr int kPageBorder = 5;
const char* const kVendorName = "KORR";
const char* const kProductName = "TXv4";

void namePageControl(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

// Meant for vertical sizers: wxEXPAND stretches the window across the full width, and the default
// proportion 0 keeps its height at what it asks for.
void addRow(wxSizer* sizer, wxWindow* window, int proportion = 0)
{
    sizer->Add(window, proportion, wxEXPAND | wxALL, kPageBorder);
}

// Hands out a reference to the one shared object, so a write through it is seen at once by the
// other pages that hold or fetch it.
IspSessionChoices& choices()
{
    return IspSessionChoices::current();
}

// The user settings' own firmware folder, else "Fin" of the program's data.
String firmwareFolder(korr::UserSettings& settings)
{
    const String stored = settings.value(String("isp/firmware_folder")).toString();
    return stored.empty() ? korr::programDataPath(String("Fin"), true) : stored;
}

// True as soon as one pair matches, so lists of 2 and 3 identities cost at most 6 comparisons. An
// empty list on either side gives false, which callers treat as incompatible.
bool anyMatch(const vellora::EcuIdentityList& a, const vellora::EcuIdentityList& b)
{
    for (const vellora::EcuIdentity& x : a)
        for (const vellora::EcuIdentity& y : b)
            if (vellora::EcuIdentity::matches(x, y))
                return true;
    return false;
}

// Joins the names with line breaks and no trailing one: two identities A and B give "A\nB". An
// empty list gives the translated "Unknown", so a message built from it never has a blank gap.
String displayTexts(const vellora::EcuIdentityList& list)
{
    String text;
    for (const vellora::EcuIdentity& identity : list)
        text = text.empty() ? identity.displayNameOrUnknown()
                            : text + String("\n") + identity.displayNameOrUnknown();
    return text.empty() ? translate("Unknown") : text;
}

} // namespace

String ispWarningText()
{
    return String(
               translate("Warning: care must be taken to avoid loss of life / damage to \nthe ECU "
                         "and / or damage to connected systems.\n\nIt is possible for the ECU to "
                         "exhibit unexpected behaviour\nduring and/or after this process.\n\nFor "
                         "example, it is possible that the ECU may unexpectedly\nsupply power to "
                         "electric motors, coils, fuel pumps etc.\n\nBefore continuing, disconnect "
                         "any non-essential systems and \nconnections from the ECU and ensure that "
                         "the power source is \nstable.\n\nWe strongly recommend that this process "
                         "is not undertaken \nin-vehicle / in-system but externally with a desktop "
                         "power supply.\n\n%0 accepts no liability for damage caused by this "
                         "process.\n\n"))
        .arg(String(kVendorName));
}

// The two windows become children of the given parent, but the sizer itself belongs to nobody
// until the caller adds it to its own sizer. The text has proportion 1 and takes the spare width,
// while the icon keeps its size.
wxBoxSizer* makeIspWarningBlock(wxWindow* parent)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new gw::ImageWidget(parent, gw::loadIconOrNone("warning.48x48.png")), 0, wxALL,
             kPageBorder);
    row->Add(new gw::Label(parent, ispWarningText()), 1, wxALL, kPageBorder);
    return row;
}

// ---- IspPageAuto ----

IspPageAuto::IspPageAuto(IspWizard* wizard) : TWizardPage(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new gw::ImageWidget(this, gw::loadIconOrNone("icon_chip_big.png")), 0, wxALL,
               kPageBorder);
    label_ = new gw::Label(this, translate("Update ECU firmware.\n\n") +
                                     translate("Click 'Next' to continue."));
    namePageControl("IspPageAuto/label", label_);
    addRow(sizer, label_);
    sizer->Add(makeIspWarningBlock(this), 0, wxEXPAND);
    SetSizer(sizer);
}

// Rebuilds the whole summary from the wizard's current request, so it can be called again whenever
// the request changes. Until the first call the label shows the short text set by the constructor.
void IspPageAuto::updateText()
{
    const vellora::IspRequest& request = owner()->request();
    String text = translate("This will program new firmware to the ECU.\n");
    // The main-processor image first, then the co-processor image it
    // accompanies (the one programmed).
    const bool pair = !request.mainProcessorFirmwarePath.empty();
    // The meaning of firmwarePath depends on the pair: alone it is the single image to list, but
    // with a main-processor path set it moves to the second place. Without a pair the second entry
    // is empty and the loop skips it.
    const String firmware = pair ? request.mainProcessorFirmwarePath : request.firmwarePath;
    const String coProcessor = pair ? request.firmwarePath : String();
    for (const String& path : {firmware, coProcessor}) {
        if (path.empty())
            continue;
        vellora::FirmwareFileInfo info;
        try {
            vellora::readFirmwareFileInfo(path, info);
        } catch (const std::exception&) {
            // A file that cannot be read still gets its line in the list. The reset drops whatever
            // the reader had filled in before it threw, so no half-read name is shown.
            info.reset();
        }
        text += String("- ") + info.identity().displayNameOrUnknown() + String("\n");
    }
    text += String("\n");
    // The order sets the priority when several options are set: a given calibration file wins over
    // conversion, and conversion wins over erasing. With none of them set, the text says nothing
    // about the calibration.
    if (!request.calibrationPath.empty())
        text += translate("A new base calibration will be programmed into the ECU.\n\n");
    else if (request.convertCalibration)
        text +=
            translate("The existing calibration in the ECU will be converted to work with the new "
                      "firmware.\n\n");
    else if (request.erase)
        text += translate("Existing calibration data in the ECU will be erased to defaults.\n\n");
    text += translate("Click 'Next' to continue.");
    label_->SetLabel(text);
    Layout();
}

// ---- IspPageSelectFin ----

IspPageSelectFin::IspPageSelectFin(IspWizard* wizard) : TWizardPage(wizard)
{
    korr::UserSettings& settings = wizard->host().userSettings();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* label = new gw::Label(
        this, translate("Update ECU / CoPro firmware.\n\nSelect firmware file to upload:"));
    firmware_ = new gw::FileBrowseEdit(this, translate("&Browse..."));
    firmware_->setMessage(translate("Select firmware file for programming ECU"));
    firmware_->setWildcard(translate("Firmware Files (*.fin;*.bin;*.finx)|*.fin;*.bin;*.finx"));
    firmware_->setStyle(wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    firmware_->setDirectory(firmwareFolder(settings));
    firmware_->setHistory(IspFileHistory(settings, "fin").entries());
    auto* info = new gw::IconLabel(this, gw::loadIconOrNone("info.png"),
                                   translate("Files can be dragged into the above box."));
    mainLabel_ = new gw::Label(
        this, translate("Upgrade main processor firmware if current version is different:"));
    mainProcessor_ = new gw::FileBrowseEdit(this, translate("&Browse..."));
    mainProcessor_->setMessage(translate("Select firmware file for programming Main Processor"));
    mainProcessor_->setWildcard(translate("Firmware Files (*.fin)|*.fin"));
    mainProcessor_->setStyle(wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    mainProcessor_->setDirectory(firmwareFolder(settings));
    mainProcessor_->setHistory(IspFileHistory(settings, "mainpro_fin").entries());
    // The main-processor row starts hidden and appears when updateForFirmware is told that the
    // chosen image needs it. Its visibility also decides whether TransferDataFromWindow uses the
    // path in it.
    mainLabel_->Hide();
    mainProcessor_->Hide();
    reinstall_ = new gw::CheckBox(this, translate("Re-install ECU definition file:"));
    reinstall_->SetValue(
        settings.value(String("isp/reinstall_vdf"), korr::Variant(false)).toBool());
    definition_ = new VdfFileBrowseEdit(this, translate("&Browse..."), &settings);
    definition_->setHistory(IspFileHistory(settings, "vdf").entries());

    namePageControl("IspPageSelectFin/label", label);
    namePageControl("IspPageSelectFin/filePicker", firmware_);
    namePageControl("IspPageSelectFin/fileLabel", info);
    namePageControl("IspPageSelectFin/mainproFileLabel", mainLabel_);
    namePageControl("IspPageSelectFin/mainproFileEdit", mainProcessor_);
    namePageControl("IspPageSelectFin/reinstallVdfCheck", reinstall_);
    namePageControl("IspPageSelectFin/ecuPicker", definition_);

    addRow(sizer, label);
    addRow(sizer, firmware_);
    addRow(sizer, info);
    addRow(sizer, mainLabel_);
    addRow(sizer, mainProcessor_);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(reinstall_, 0, wxALIGN_CENTER_VERTICAL | wxALL, kPageBorder);
    row->Add(definition_, 1, wxEXPAND | wxALL, kPageBorder);
    sizer->Add(row, 0, wxEXPAND);
    sizer->Add(makeIspWarningBlock(this), 0, wxEXPAND);
    SetSizer(sizer);

    // Both file boxes pass their new path on to the wizard at once, so its view of the firmware
    // follows the text while the page is still open. TransferDataFromWindow repeats these calls
    // with the final values.
    firmware_->changed.connect(this, [this](const String& path) {
        onFirmwareTextChanged();
        updateWizardButtons();
        owner()->readFirmware(path);
    });
    mainProcessor_->changed.connect(this, [this](const String& path) {
        onFirmwareTextChanged();
        updateWizardButtons();
        owner()->setMainProcessorFirmware(path);
    });
    definition_->changed.connect(this, [this](const String&) { definitionChangedByUser_ = true; });
    // Besides filling the definition box, this first call loads the map from disk.
    // TransferDataFromWindow relies on that, since it searches and rewrites map_ without reading
    // it itself.
    fillDefinitionFromMap(firmware_->value());
}

// Brings the boxes in line with the session's choices. The two paths are treated differently: an
// empty remembered firmware path leaves the box as it is, while an empty main-processor path
// clears its box.
void IspPageSelectFin::onEnter()
{
    const IspSessionChoices& remembered = choices();
    if (!remembered.firmwarePath.empty() && remembered.firmwarePath != firmware_->value()) {
        firmware_->setFileName(remembered.firmwarePath);
        fillDefinitionFromMap(remembered.firmwarePath);
    }
    if (remembered.mainProcessorPath != mainProcessor_->value()) {
        mainProcessor_->setFileName(remembered.mainProcessorPath);
        if (!remembered.mainProcessorPath.empty() && !owner()->automatic())
            IspFileHistory(owner()->host().userSettings(), "mainpro_fin")
                .add(remembered.mainProcessorPath);
    }
}

// Tests the text alone. Whether the file exists and has a usable type is checked in
// TransferDataFromWindow, which keeps this query from touching the disk.
bool IspPageSelectFin::isNextEnabled()
{
    return !firmware_->value().empty();
}

void IspPageSelectFin::onFirmwareTextChanged()
{
    fillDefinitionFromMap(firmware_->value());
}

// Looks up the definition last used with this firmware path. If the map pairs x.fin with y.vdf,
// choosing x.fin puts y.vdf in the box, and a path without an entry empties it.
void IspPageSelectFin::fillDefinitionFromMap(const String& firmwarePath)
{
    // The map is read once per page and then kept in memory. TransferDataFromWindow updates this
    // copy before writing the file, so later lookups see new pairs without another read.
    if (!mapRead_) {
        map_ = IspFinVdfMap::read(IspFinVdfMap::filePath());
        mapRead_ = true;
    }
    const auto found = map_.entries.find(firmwarePath);
    if (found != map_.entries.end()) {
        definition_->setFileName(found->second);
    } else {
        definition_->setFileName(String());
        definitionChangedByUser_ = false;
    }
}

// Fits the page to what was read from the image. The definition controls are disabled in just one
// case: a name was found but the image carries no identity.
void IspPageSelectFin::updateForFirmware(const vellora::FirmwareFileInfo& info)
{
    const bool reinstall = !info.nameFound || info.hasIdentity;
    reinstall_->Enable(reinstall);
    definition_->Enable(reinstall);
    mainLabel_->Show(info.needsMainProcessorFirmware);
    mainProcessor_->Show(info.needsMainProcessorFirmware);
    // Clearing the hidden box keeps a main-processor path chosen for an earlier image from coming
    // back when the row is shown again for another one.
    if (!info.needsMainProcessorFirmware)
        mainProcessor_->setFileName(String());
    Layout();
}

// An equal path is skipped, so a repeated call does not run the map lookup again and leaves the
// definition now in the box untouched.
void IspPageSelectFin::setFirmwarePath(const String& path)
{
    if (firmware_->value() != path) {
        firmware_->setFileName(path);
        fillDefinitionFromMap(path);
    }
}

void IspPageSelectFin::setMainProcessorPath(const String& path)
{
    if (mainProcessor_->value() != path)
        mainProcessor_->setFileName(path);
}

// Checks the firmware first and stores afterwards: each early return of false leaves the
// histories, the map, the settings and the session's choices as they were. The main-processor path
// is passed on without a check here.
bool IspPageSelectFin::TransferDataFromWindow()
{
    IspWizard& wizard = *owner();
    korr::UserSettings& settings = wizard.host().userSettings();
    const String path = firmware_->value();
    if (path.empty() || !korr::pathExists(path)) {
        gw::AppWarningMessageBox(translate("The selected firmware file does not exist."), wxOK,
                                 this);
        return false;
    }
    const std::uint8_t kind = vellora::firmwareKindOf(path);
    // A Bin image is opened here because it must contain an ECU name to be accepted. The other
    // accepted kinds pass on their kind alone, and their contents are not examined in this method.
    if (kind == vellora::FirmwareFileInfo::Bin) {
        vellora::FirmwareFileInfo image;
        try {
            vellora::readFirmwareFileInfo(path, image);
        } catch (const std::exception& error) {
            gw::showError(translate("An error occurred reading firmware image:\n\n") +
                              String::fromUtf8(error.what()),
                          wxOK, this);
            return false;
        }
        if (!image.nameFound) {
            gw::showError(translate("Selected file does not appear to be valid firmware."), wxOK,
                          nullptr);
            return false;
        }
    } else if (kind == vellora::FirmwareFileInfo::None) {
        gw::AppWarningMessageBox(translate("Only files of type 'fin' or 'bin' may be selected."),
                                 wxOK, this);
        return false;
    }
    if (!wizard.automatic())
        IspFileHistory(settings, "fin").add(path);
    const String definition = definition_->value();
    const bool reinstall = reinstall_->GetValue();
    if (!definition.empty()) {
        if (!wizard.automatic())
            IspFileHistory(settings, "vdf").add(definition);
        const auto found = map_.entries.find(path);
        // The file is rewritten when the pair is new or has changed. Choosing the same firmware
        // with the same definition again costs no disk write.
        if (found == map_.entries.end() || found->second != definition) {
            map_.entries[path] = definition;
            try {
                map_.write(IspFinVdfMap::filePath());
            } catch (const std::exception&) {
                // Written again at the next change.
            }
        }
    }
    // Unlike the histories, these two values are stored in an automatic run as well. The folder
    // becomes the starting directory of both firmware boxes when the page is next built, through
    // firmwareFolder.
    settings.setValue(String("isp/reinstall_vdf"), korr::Variant(reinstall));
    settings.setValue(String("isp/firmware_folder"), korr::Variant(korr::folderOf(path)));
    try {
        settings.saveIfDirty();
    } catch (const std::exception&) {
        // The settings are saved again with the program's next save.
    }
    // IsShown reports the control's own flag and not whether the page is on screen, so it answers
    // whether this image needs a main-processor file. A hidden box counts as no path.
    const String main = mainProcessor_->IsShown() ? mainProcessor_->value() : String();
    choices().firmwarePath = path;
    choices().mainProcessorPath = main;
    // The order matters: the wizard receives the image, the main-processor file and the definition
    // before it is asked to choose the page that follows. Asking earlier would let it decide on
    // the previous selection.
    wizard.readFirmware(path);
    wizard.setMainProcessorFirmware(main);
    wizard.setReinstallDefinition(definition, reinstall);
    wizard.chooseNextAfterFirmware();
    return true;
}

// ---- IspPageInstallVdf ----

namespace {

// Keeps the %0 placeholder in the text, so the constructor and updateForIdentity can each fill in
// their own ECU name.
String notInstalledText()
{
    return translate(
        "An ECU definition file does not appear to be installed for \"%0\".\n\nIf you upload "
        "firmware without the ECU definition installed, it could mean that you will be unable "
        "to connect to the ECU after programming.\n");
}

} // namespace

IspPageInstallVdf::IspPageInstallVdf(IspWizard* wizard) : TWizardPage(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    label_ = new gw::IconLabel(this, gw::loadIconOrNone("icon_chip_big_warn.png"),
                               String(notInstalledText()).arg(String("ACME_ECU 00X00")));
    // The width is measured with a sample name and then fixed as the minimum, so the label does
    // not shrink when a shorter text such as "VDF file installed." replaces it. The -1 leaves the
    // height free.
    label_->label()->SetMinSize(wxSize(label_->label()->GetBestSize().x, -1));
    install_ = new gw::Button(this, translate("Install ECU definition..."));
    anyway_ = new gw::CheckBox(this, translate("&Program ECU anyway (NOT recommended)."));
    namePageControl("IspPageInstallVdf/notInsalledLabel", label_);
    namePageControl("IspPageInstallVdf/installButton", install_);
    namePageControl("IspPageInstallVdf/programAnywayCheck", anyway_);
    addRow(sizer, label_);
    sizer->Add(install_, 0, wxALL, kPageBorder);
    addRow(sizer, anyway_);
    SetSizer(sizer);
    install_->clicked.connect([this] { onInstall(); });
    anyway_->changed.connect(this, [this](bool) { updateWizardButtons(); });
}

// Sets the page for one ECU: the text, the icon, both controls and the Next button all follow
// installed_. The identity is kept because onInstall needs it later.
void IspPageInstallVdf::updateForIdentity(const vellora::EcuIdentity& identity)
{
    identity_ = identity;
    // An empty identity counts as not installed, and the store is not asked about it. The user
    // then has to tick the box to go on, since onInstall does nothing without an identity.
    installed_ = !identity.empty() && owner()->host().store().isInstalled({identity});
    if (installed_) {
        label_->label()->SetLabel(translate("\nVDF file installed.\n"));
        label_->image()->setIcon(gw::loadIconOrNone("icon_chip_big_tick.png"));
    } else {
        label_->label()->SetLabel(String(notInstalledText()).arg(identity.displayNameOrUnknown()));
        label_->image()->setIcon(gw::loadIconOrNone("icon_chip_big_warn.png"));
    }
    anyway_->Enable(!installed_);
    install_->Enable(!installed_);
    Layout();
    updateWizardButtons();
}

// Uses the same page for a second warning, that the firmware and the base firmware do not match.
// Installing a definition cannot cure that, so the button is disabled, and with installed_ false
// the tick box is the one way forward.
void IspPageInstallVdf::showIncompatibleBase(const vellora::EcuIdentityList& firmware,
                                             const vellora::EcuIdentityList& base)
{
    installed_ = false;
    label_->label()->SetLabel(String(translate("The firmware and base firmware do not appear to be "
                                               "compatible.\n\nFirmware:\n%0\n\nBase:\n%1"))
                                  .arg(displayTexts(firmware))
                                  .arg(displayTexts(base)));
    label_->image()->setIcon(gw::loadIconOrNone("icon_chip_big_warn.png"));
    anyway_->Enable(true);
    install_->Enable(false);
    Layout();
    updateWizardButtons();
}

void IspPageInstallVdf::onInstall()
{
    if (identity_.empty())
        return;
    // After a successful install the store is asked again through updateForIdentity, and
    // installed_ is not simply set. If the store still does not report the definition, the warning
    // stays and Next remains tied to the tick box.
    if (owner()->host().installDefinitionFor(identity_))
        updateForIdentity(identity_);
}

bool IspPageInstallVdf::isNextEnabled()
{
    return installed_ || anyway_->GetValue();
}

// Repeats the firmware part of IspPageSelectFin's hand-over with the paths the wizard already
// holds, so the following page is chosen from the state after a possible install. This work is
// done even when the result is false.
bool IspPageInstallVdf::canGoNext()
{
    IspWizard& wizard = *owner();
    wizard.readFirmware(wizard.firmwarePath());
    wizard.setMainProcessorFirmware(wizard.mainProcessorPath());
    wizard.chooseNextAfterFirmware();
    return isNextEnabled();
}

// ---- IspPageBadFin ----

IspPageBadFin::IspPageBadFin(IspWizard* wizard) : TWizardPage(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* label = new gw::IconLabel(
        this, gw::loadIconOrNone("warning.48x48.png"),
        String(translate("The ECU name could not be found in the firmware file.\n\nIt is "
                         "possible that the firmware file is corrupted or cannot\nbe correctly "
                         "recognised by this version of %1.\n"))
            .arg(String(kProductName)));
    anyway_ = new gw::CheckBox(this, translate("&Program ECU anyway (NOT Recommended)."));
    namePageControl("IspPageBadFin/label", label);
    namePageControl("IspPageBadFin/programAnywayCheck", anyway_);
    addRow(sizer, label);
    addRow(sizer, anyway_);
    SetSizer(sizer);
    anyway_->changed.connect(this, [this](bool) { updateWizardButtons(); });
}

bool IspPageBadFin::isNextEnabled()
{
    return anyway_->GetValue();
}

// Asks for consent twice: the tick enables Next, and the question must then be answered with yes.
// The tick is tested again here, so the question does not appear without it, and the default
// button is No.
bool IspPageBadFin::canGoNext()
{
    if (!anyway_->GetValue())
        return false;
    const String question =
        String(translate("This is strongly not recommended unless you are sure it is the right "
                         "thing to do - your device could become unrecoverable without returning "
                         "it to %0.\n\nContinue?"))
            .arg(String(kVendorName));
    return gw::AppWarningMessageBox(question, wxYES_NO | wxNO_DEFAULT, this) == wxID_YES;
}

// ---- IspPageSelectCal ----

IspPageSelectCal::IspPageSelectCal(IspWizard* wizard) : TWizardPage(wizard)
{
    korr::UserSettings& settings = wizard->host().userSettings();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts the group that the two later radio buttons join, so choosing one clears
    // the others. updateStates depends on this when it takes "neither of the other two" to mean
    // that a file is wanted.
    programFile_ = new gw::RadioButton(this, translate("&Program Calibration File"), wxRB_GROUP);
    file_ = new CalFileBrowseEdit(this, translate("&Browse..."), {}, &settings);
    file_->setMessage(translate("Select calibration file"));
    file_->setStyle(wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    file_->setHistory(IspFileHistory(settings, "cal").entries());
    convert_ = new gw::Button(this, translate("&Convert..."));
    autoConvert_ = new gw::RadioButton(this, translate("&Auto-convert Calibration in ECU"));
    dontUpload_ = new gw::RadioButton(this, translate("&Don't upload a calibration"));
    namePageControl("IspPageSelectCal/programFile", programFile_);
    namePageControl("IspPageSelectCal/filePicker", file_);
    namePageControl("IspPageSelectCal/convertButton", convert_);
    namePageControl("IspPageSelectCal/autoConvert", autoConvert_);
    namePageControl("IspPageSelectCal/dontUploadCheck", dontUpload_);

    addRow(sizer, programFile_);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(file_, 1, wxEXPAND | wxALL, kPageBorder);
    row->Add(convert_, 0, wxALL, kPageBorder);
    sizer->Add(row, 0, wxEXPAND);
    addRow(sizer, autoConvert_);
    addRow(sizer, dontUpload_);
    SetSizer(sizer);

    const IspSessionChoices& remembered = choices();
    // The file option is the starting state, and the remembered flags override it. Should both
    // flags be set, auto-convert wins.
    programFile_->SetValue(true);
    if (remembered.autoConvert)
        autoConvert_->SetValue(true);
    else if (remembered.dontUpload)
        dontUpload_->SetValue(true);
    // The path is restored before the changed signal is connected. In the other order the restore
    // could run pickFile, which selects the file option and would undo a remembered auto-convert
    // or no-upload choice.
    file_->setFileName(remembered.calibrationFile);

    file_->changed.connect(this, [this](const String&) { pickFile(); });
    convert_->clicked.connect([this] { onConvert(); });
    for (gw::RadioButton* radio : {programFile_, autoConvert_, dontUpload_}) {
        radio->valueChanged.connect(this, [this](bool) {
            updateStates();
            updateWizardButtons();
        });
        radio->valueChangedByUser.connect(this, [this](bool) {
            updateStates();
            updateWizardButtons();
        });
    }
    // Update events arrive often while the program is idle, and this handler catches changes that
    // did not come through the signals above. Skip lets other handlers see the event too.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        updateStates();
        event.Skip();
    });
    updateStates();
}

// Choosing a file is taken as wanting to program it, so the matching radio button is selected as
// well. onConvert ends here too, after putting the converted file in the box.
void IspPageSelectCal::pickFile()
{
    programFile_->SetValue(true);
    updateStates();
    updateWizardButtons();
}

// Compares before it changes anything, because it runs on every update event. Calling Enable only
// on a real difference avoids needless redrawing.
void IspPageSelectCal::updateStates()
{
    const bool fileChosen = !autoConvert() && !dontUpload();
    if (file_->IsEnabled() != fileChosen)
        file_->Enable(fileChosen);
    if (convert_->IsEnabled() != fileChosen)
        convert_->Enable(fileChosen);
}

bool IspPageSelectCal::autoConvert() const
{
    return autoConvert_->GetValue();
}

bool IspPageSelectCal::dontUpload() const
{
    return dontUpload_->GetValue();
}

// The list is kept as well as passed to the browse box, because canGoNext checks the chosen file
// against it and onConvert hands it to the converter. While it is empty, canGoNext refuses every
// calibration file.
void IspPageSelectCal::setEcuIdentity(const vellora::EcuIdentityList& identities)
{
    identities_ = identities;
    file_->setIdentities(identities);
}

void IspPageSelectCal::onConvert()
{
    const String converted = owner()->host().convertCalibrationFor(this, identities_);
    // An empty path means there is no converted file to use, and the present selection stays as it
    // was.
    if (converted.empty())
        return;
    file_->setFileName(converted);
    pickFile();
}

bool IspPageSelectCal::isNextEnabled()
{
    return autoConvert() || dontUpload() || !file_->value().empty();
}

// Stores the radio choice first and the path last. The remembered path is cleared up front, so
// after a refused file, or with one of the other two options, the session holds no calibration
// path from an earlier pass.
bool IspPageSelectCal::canGoNext()
{
    IspSessionChoices& remembered = choices();
    remembered.autoConvert = autoConvert();
    remembered.dontUpload = dontUpload();
    remembered.calibrationFile.clear();
    if (autoConvert() || dontUpload())
        return true;
    const String path = file_->value();
    if (path.empty() || !korr::pathExists(path)) {
        gw::AppWarningMessageBox(translate("The selected calibration file does not exist."), wxOK,
                                 this);
        return false;
    }
    vellora::EcuIdentityList fileIdentities;
    bool read = false;
    try {
        // Three outcomes count as unreadable and lead to the same message: an exception, a false
        // result, and a file that is read but names no identity. The last would otherwise reach
        // the comparison and be reported as a type mismatch.
        read = vellora::readCalibrationIdentity(path, fileIdentities) && !fileIdentities.empty();
    } catch (const std::exception&) {
        read = false;
    }
    if (!read) {
        gw::AppWarningMessageBox(translate("The selected calibration could not be read."), wxOK,
                                 this);
        return false;
    }
    // One shared identity is enough. A file for types A and B passes for an ECU listed as B and C,
    // while a file for A alone is refused with both lists in the message.
    if (!anyMatch(fileIdentities, identities_)) {
        gw::AppWarningMessageBox(
            String(translate("The selected calibration is for ECU's of type %0.\n\nThis cannot be "
                             "uploaded to an ECU of type %1."))
                .arg(displayTexts(fileIdentities))
                .arg(displayTexts(identities_)),
            wxOK, this);
        return false;
    }
    if (!owner()->automatic())
        IspFileHistory(owner()->host().userSettings(), "cal").add(path);
    remembered.calibrationFile = path;
    return true;
}

// Loads whatever path is in the box, without looking at the radio buttons or repeating the checks
// of canGoNext. Callers should first make sure that a file is to be uploaded.
std::shared_ptr<vellora::Calibration> IspPageSelectCal::loadCalibration()
{
    return owner()->host().loadCalibration(file_->value());
}

// ---- IspPageSelectSequence ----

IspPageSelectSequence::IspPageSelectSequence(IspWizard* wizard) : TWizardPage(wizard)
{
    korr::UserSettings& settings = wizard->host().userSettings();
    const IspSessionChoices& remembered = choices();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* connectLabel = new gw::Label(
        this, translate("This is the sequence of events that will occur during the Program "
                        "Firmware procedure.\n"));
    port_ = new PortSelector(this, &settings);
    auto* stepsLabel = new gw::LabelDivider(this, translate("Steps"));
    verify_ = new gw::CheckBox(this, translate("Verify ECU Information"));
    // This tick is kept in the user settings and starts as true when nothing is stored. The other
    // steps are restored from the session's choices.
    verify_->SetValue(settings.value(String("isp/verify_ecu_info"), korr::Variant(true)).toBool());
    engineStopped_ = new gw::CheckBox(this, translate("Check Engine Stopped"));
    engineStopped_->SetValue(remembered.checkEngineStopped);
    engineStoppedNote_ = new gw::Label(
        this, translate("Check that the ECU is in a programmable state.\nIf an engine ECU is "
                        "being programmed, then this will check that the engine is not "
                        "running.\nProgramming whilst the engine is running can cause severe "
                        "damage/injury.\nWe recommend that you disconnect any coils and "
                        "injectors from engines before proceeding."));
    preClear_ = new gw::CheckBox(this, translate("Pre-Clear Calibration"));
    preClear_->SetValue(remembered.preClear);
    preClearNote_ = new gw::Label(
        this, translate("This step is recommended to avoid unusual behaviour immediately after "
                        "the new firmware is programmed."));
    preClearNote_->setWrap(true);
    programFirmware_ = new gw::CheckBox(this, translate("Program Firmware"));
    // Programming is the one step that cannot be left out, so its box is ticked and disabled. It
    // is shown to complete the list, and no method here reads it back.
    programFirmware_->SetValue(true);
    programFirmware_->Enable(false);
    calibration_ = new gw::CheckBox(this, translate("Program Calibration"));
    calibration_->SetValue(remembered.calibrationStep);

    namePageControl("IspPageSelectSequence/connectLabel", connectLabel);
    namePageControl("IspPageSelectSequence/portSelection", port_);
    namePageControl("IspPageSelectSequence/stepsLabel", stepsLabel);
    namePageControl("IspPageSelectSequence/verifyEcuInfo", verify_);
    namePageControl("IspPageSelectSequence/engineStoppedCheck", engineStopped_);
    namePageControl("IspPageSelectSequence/clearCalCheck", preClear_);
    namePageControl("IspPageSelectSequence/programFirmwareCheck", programFirmware_);
    namePageControl("IspPageSelectSequence/programCalCheck", calibration_);

    addRow(sizer, connectLabel);
    addRow(sizer, new gw::LabelDivider(this, translate("Connection")));
    addRow(sizer, port_);
    addRow(sizer, stepsLabel);
    addRow(sizer, verify_);
    addRow(sizer, engineStopped_);
    // The border works out at 2 * 5 * 2 = 20 pixels on the left, which sets the note in under the
    // check box it explains. The note below uses the same indent.
    sizer->Add(engineStoppedNote_, 0, wxEXPAND | wxLEFT, 2 * kPageBorder * 2);
    addRow(sizer, preClear_);
    sizer->Add(preClearNote_, 0, wxEXPAND | wxLEFT, 2 * kPageBorder * 2);
    addRow(sizer, programFirmware_);
    addRow(sizer, calibration_);
    SetSizer(sizer);

    for (gw::CheckBox* box : {verify_, engineStopped_, preClear_, calibration_})
        box->changed.connect(this, [this](bool) { updateSteps(); });
    // What this page shows also depends on the wizard, such as the kind of firmware and the
    // calibration choice, and those can change without a click here. The update event brings the
    // steps back in line.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        updateSteps();
        event.Skip();
    });
}

void IspPageSelectSequence::onEnter()
{
    updateSteps();
}

// Works out which steps apply, names the calibration step and then records the ticks. It runs on
// entry, on clicks, on update events and before the page is left, so it has to be cheap and give
// the same result when repeated.
void IspPageSelectSequence::updateSteps()
{
    IspWizard& wizard = *owner();
    const bool package = wizard.isFinxFirmware();
    const bool possible = calibrationStepsPossible_;
    bool relayout = false;
    // Touches a window only when its visibility differs and notes that a new layout is needed.
    // Without that test each update event would lay out the whole page again.
    const auto show = [&relayout](wxWindow* window, bool on) {
        if (window->IsShown() != on) {
            window->Show(on);
            relayout = true;
        }
    };
    show(engineStopped_, !package);
    show(engineStoppedNote_, !package);
    show(preClear_, !package && possible);
    show(preClearNote_, !package && possible);
    // The calibration step needs something to do: a calibration to upload, or a pre-clear after
    // which the defaults can be restored. With pre-clear unticked and nothing to upload the row
    // disappears.
    show(calibration_,
         !package && possible && (preClear_->GetValue() || wizard.uploadsCalibration()));
    // Auto-convert is tested first, so it decides the label even if the wizard also reports an
    // upload. With pre-clear ticked and neither of the two chosen, the step reads "Reset
    // Calibration to Defaults".
    const String label = wizard.autoConvertRequested() ? translate("Program Converted Calibration")
                         : wizard.uploadsCalibration() ? translate("Program Calibration")
                                                       : translate("Reset Calibration to Defaults");
    if (calibration_->GetLabel() != wxString(label)) {
        calibration_->SetLabel(label);
        relayout = true;
    }
    if (relayout)
        Layout();
    remember();
}

// Stores the plain ticks, including those of hidden boxes, so a step that is hidden for one
// firmware returns with its old tick for another. Whether a step really applies is decided by the
// accessors below, which also test visibility.
void IspPageSelectSequence::remember()
{
    korr::UserSettings& settings = owner()->host().userSettings();
    const bool verify = verify_->GetValue();
    // Written only on a difference, as this runs on each update event and would otherwise set the
    // same value over and over. Nothing is saved to disk here.
    if (settings.value(String("isp/verify_ecu_info"), korr::Variant(true)).toBool() != verify)
        settings.setValue(String("isp/verify_ecu_info"), korr::Variant(verify));
    IspSessionChoices& remembered = choices();
    remembered.checkEngineStopped = engineStopped_->GetValue();
    remembered.preClear = preClear_->GetValue();
    remembered.calibrationStep = calibration_->GetValue();
}

// Takes the ticks over one last time before the page is left. There is no input that could be
// wrong, so it never refuses.
bool IspPageSelectSequence::TransferDataFromWindow()
{
    updateSteps();
    return true;
}

bool IspPageSelectSequence::verifyChosen() const
{
    return verify_->GetValue();
}

// Here and in the two accessors that follow, a ticked but hidden box counts as not chosen. For a
// package, where updateSteps hides these boxes, all three give false whatever the ticks say;
// verifyChosen has no such test because its box is never hidden here.
bool IspPageSelectSequence::engineStoppedChosen() const
{
    return engineStopped_->IsShown() && engineStopped_->GetValue();
}

bool IspPageSelectSequence::preClearChosen() const
{
    return preClear_->IsShown() && preClear_->GetValue();
}

bool IspPageSelectSequence::calibrationStepChosen() const
{
    return calibration_->IsShown() && calibration_->GetValue();
}

// Returns the text last set by updateSteps, so the wording matches the step the user saw on this
// page.
String IspPageSelectSequence::calibrationStepLabel() const
{
    return String(calibration_->GetLabel());
}

} // namespace txcore
