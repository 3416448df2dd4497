/*
 * Runs the import in up to three steps from accept(), each of which can also be called on its own.
 * The definition install walks a two-level registry tree, while the calibration copy hands a list
 * of files to copyFilesAsking and answers its callbacks through CopyWindows. Both work on the main
 * thread and yield to the event loop between items, which is how the abort button gets handled.
 * Windows can therefore disappear in the middle of a step, so the progress windows and the balloon
 * are held by weak references that turn null on destruction and are tested before use.
 */
#include "app/installation/windows/ImportTXv3SettingsDialog.h"

#include "app/installation/PreviousGeneration.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/system/RegistryKey.h"
#include "core/runtime/system/RegistrySubKeys.h"
#include "ecu/install/EcuInstallHandler.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/Icon.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/BitmapButton.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/IconLabel.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/BalloonTip.h"
#include "gui/windows/ProgressDialog.h"

#include <wx/app.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

// The copy's windows: a progress window of its own and the toolkit's
// question about a file that exists.
class CopyWindows : public FileCopyHost
{
public:
    explicit CopyWindows(wxWindow* parent) : parent_(parent)
    {
        progress_ =
            new gw::ProgressDialog(parent, korr::translate(String(L"Copying Calibrations")));
        // Abort just sets a flag; the copy learns of it from the next return value of progress().
        progress_->aborted.connect([this] { aborted_ = true; });
        // The close box is vetoed so that the window stays up while the copy runs. A close that
        // can't be vetoed is skipped on to the default handling, which destroys the window and
        // clears progress_.
        progress_->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
            if (event.CanVeto())
                event.Veto();
            else
                event.Skip();
        });
        progress_->Show();
    }
    ~CopyWindows() override
    {
        if (progress_)
            progress_->Destroy();
    }
    CopyWindows(const CopyWindows&) = delete;
    CopyWindows& operator=(const CopyWindows&) = delete;

    // Shows the file about to be handled and returns false once the user has aborted. The flag is
    // read after the yield, since the click on the abort button is delivered during it. If the
    // window is gone, the copy goes on without display.
    bool progress(std::size_t index, std::size_t count, const FileCopy& file) override
    {
        if (progress_) {
            progress_->setRange(static_cast<int>(count));
            progress_->setValue(static_cast<int>(index));
            progress_->addMessage(korr::fileName(file.from), gw::ProgressDialog::PlainLevel, true);
            progress_->setStatus(file.to);
            // While yielding, wxSafeYield disables the other windows of the program, so the user
            // can't start a second import. The true argument makes a nested yield return quietly.
            wxSafeYield(progress_.get(), true);
        }
        return !aborted_;
    }
    ExistingFileAnswer askExisting(const FileCopy& file) override
    {
        gw::FileExistsPrompt prompt(file.to);
        // The question sits on top of the progress window, or on the dialog's parent window passed
        // in if that one is gone. Any result other than the three named ones cancels.
        switch (prompt.show(progress_ ? static_cast<wxWindow*>(progress_.get()) : parent_)) {
        case wxID_REPLACE:
            return ExistingFileAnswer::Replace;
        case wxID_COPY:
            return ExistingFileAnswer::KeepBoth;
        case wxID_IGNORE:
            return ExistingFileAnswer::Skip;
        default:
            return ExistingFileAnswer::Cancel;
        }
    }
    void failed(const FileCopy& file) override
    {
        korr::logging::logError("Could not copy ", file.from, " to ", file.to);
        failures_ = true;
    }
    bool hadFailures() const { return failures_; }

private:
    wxWindow* parent_;
    wxWeakRef<gw::ProgressDialog> progress_;
    bool aborted_ = false;
    bool failures_ = false;
};

// The line is a parameter because __LINE__ has to be expanded at the catch that reports, not in
// here.
void logInstallFailure(const korr::Exception& e, int line)
{
    korr::logging::logError(e.message(), " [importtxv3setup(", line,
                            "): ImportTXv3SettingsDialog::importVdfFiles]");
}

} // namespace

String ImportTXv3SettingsDialog::optionLabel(Option option)
{
    switch (option) {
    case CopySettings:
        return korr::translate(String(L"Copy Settings"));
    case InstallDefinitions:
        return korr::translate(String(L"Install ECU Definitions"));
    // The default branch serves CopyCalibrations, so a new option needs its own case here and in
    // informationText, or it would show the calibration texts.
    default:
        return korr::translate(String(L"Copy Calibrations"));
    }
}

// The calibration text ends with the target folder, read from the settings at each call, so the
// balloon names the folder valid at that moment.
String ImportTXv3SettingsDialog::informationText(Option option) const
{
    switch (option) {
    case CopySettings:
        return korr::translate(
            String(L"This will copy settings from TXv3.\n\nThese settings include:\n* ECU "
                   L"folders mode for calibration folders.\n"));
    case InstallDefinitions:
        return korr::translate(
            String(L"This will install all ECU definitions that were installed in TXv3.\nYour "
                   L"VDF files will be copied to the TXv4 managed VDF folder."));
    default:
        return korr::translate(String(
                   L"This will copy your calibrations from TXv3 into your base calibration "
                   L"folder for TXv4.\nIf you are using Windows Vista, it is not recommended "
                   L"to keep your calibrations\nin a subfolder of \"Program Files\".\n\n'*.cal' "
                   L"files only will be copied to:\n")) +
               settings_.calibrationsFolder();
    }
}

// The settings are kept by reference and must outlive the dialog.
ImportTXv3SettingsDialog::ImportTXv3SettingsDialog(wxWindow* parent, korr::UserSettings& settings)
    : Dialog(parent, korr::translate(String(L"Import TXv3 Settings")),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      settings_(settings)
{
    const int border = gw::scaleByDpiValue(this, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    header_ = new gw::IconLabel(
        this, gw::loadIcon("icon_bigfolder.png"),
        korr::translate(String(L"This will import your TXv3 setup information.\n\nSelect "
                               L"options for the import:")));
    column->Add(header_, 0, wxEXPAND | wxALL, 2 * border);
    // The information image is the boxes' large one: shown at the size of
    // a small glyph beside the check boxes.
    const wxSize glyph = gw::scaleByDpi(this, 16, 16);
    const gw::Icon infoIcon = gw::Icon::fromBitmap(
        gw::fitBitmap(gw::loadIcon("info.png").bitmap(gw::dpiPercent(this)), glyph));
    // kOptions is the number of options, and each Option value is the index of its check box and
    // button. A new option therefore has to stand before kOptions in the enum, and its place there
    // decides its row.
    for (int i = 0; i < kOptions; ++i) {
        const auto option = static_cast<Option>(i);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        checks_[i] = new gw::CheckBox(this, optionLabel(option));
        checks_[i]->SetValue(true);
        infoButtons_[i] = new gw::BitmapButton(this, infoIcon, wxBORDER_NONE | wxBU_EXACTFIT);
        infoButtons_[i]->SetCursor(wxCursor(wxCURSOR_HAND));
        // The option is captured by value, as the loop variable is gone when the button is
        // clicked.
        infoButtons_[i]->clicked.connect([this, option] { showInformation(option); });
        row->Add(checks_[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
        row->Add(infoButtons_[i], 0, wxALIGN_CENTER_VERTICAL);
        column->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, 2 * border);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton_ = gw::makeLabelledOkButton(this, korr::translate(String(L"&Ok")));
    cancelButton_ = gw::makeLabelledCancelButton(this, korr::translate(String(L"&Cancel")));
    buttons->AddStretchSpacer();
    buttons->Add(okButton_, 0, wxRIGHT, border);
    buttons->Add(cancelButton_, 0);
    column->AddStretchSpacer();
    column->Add(buttons, 0, wxEXPAND | wxALL, 2 * border);
    SetSizerAndFit(column);
    okButton_->SetDefault();
}

ImportTXv3SettingsDialog::~ImportTXv3SettingsDialog()
{
    if (balloon_)
        balloon_->Destroy();
    if (progress_)
        progress_->Destroy();
}

// Keeps at most one balloon: the previous one is destroyed first, unless it has already closed and
// cleared the weak reference.
void ImportTXv3SettingsDialog::showInformation(Option option)
{
    if (balloon_)
        balloon_->Destroy();
    balloon_ = gw::showBalloonTip(checks_[option], informationText(option), optionLabel(option));
}

void ImportTXv3SettingsDialog::accept()
{
    if (checks_[CopySettings]->GetValue())
        copySettings();
    // An unchecked install is passed over by the && and the run goes on; a checked one that
    // returns false ends it. Settings copied by the step before stay copied.
    if (checks_[InstallDefinitions]->GetValue() && !importVdfFiles())
        return;
    if (checks_[CopyCalibrations]->GetValue())
        copyCalibrations();
    gw::AppMessageBox(korr::translate(String(L"Import Complete")), wxOK | wxICON_INFORMATION, this);
    endModal(wxID_OK);
}

bool ImportTXv3SettingsDialog::copySettings()
{
    if (!importPreviousFolderSettings())
        gw::AppMessageBox(korr::translate(String(L"Failed copying settings")),
                          wxOK | wxICON_INFORMATION, nullptr);
    return true;
}

// Goes over the list twice: the first pass counts the version keys to set the range, the second
// installs. Two units with 2 and 3 versions give a range of 5 and steps 1 to 5. Every version key
// takes a step, even if its file is missing or its install throws, so the bar still reaches its
// end.
bool ImportTXv3SettingsDialog::importVdfFiles()
{
    bool aborted = false;
    // Destroy on a top-level window deletes it later, from the event loop, so the reference is
    // cleared by hand to make installProgress() null at once.
    const auto closeProgress = [this] {
        if (progress_)
            progress_->Destroy();
        progress_ = nullptr;
    };
    try {
        auto* progress =
            new gw::ProgressDialog(this, korr::translate(String(L"Importing ECU Definitions")),
                                   gw::ProgressDialog::ShowLog | gw::ProgressDialog::ExtraArea |
                                       gw::ProgressDialog::NoHeading);
        progress_ = progress;
        progress->aborted.connect([&aborted] { aborted = true; });
        progress->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
            if (event.CanVeto())
                event.Veto();
            else
                event.Skip();
        });
        progress->Show();

        // The previous generation's list is only read: without it there is
        // nothing to import, and nothing is made in its place.
        const String list = korr::RegistryKey::joinPath(kPreviousGenerationKey, L"ECU");
        korr::RegistryKey ecu(korr::registry::HKEY_CURRENT_USER);
        if (!ecu.hasSubKey(list)) {
            // A missing list counts as success, so accept() carries on with the calibrations.
            closeProgress();
            return !aborted;
        }
        ecu.open(list, korr::registry::KEY_READ);

        progress->addMessage(korr::translate(String(L"Gathering Information...")));
        int count = 0;
        for (const String& unit : korr::RegistrySubKeys(ecu)) {
            const korr::RegistryKey unitKey = ecu.subKey(unit);
            for (auto it = korr::RegistrySubKeys(unitKey).begin();
                 it != korr::RegistrySubKeys(unitKey).end(); ++it)
                ++count;
        }
        progress->setRange(count);

        progress->addMessage(korr::translate(String(L"Installing...")));
        int done = 0;
        for (const String& unit : korr::RegistrySubKeys(ecu)) {
            const korr::RegistryKey unitKey = ecu.subKey(unit);
            for (const String& version : korr::RegistrySubKeys(unitKey)) {
                // Abort takes effect between two definitions; those installed before it remain.
                if (aborted) {
                    closeProgress();
                    return false;
                }
                // The inner try confines a failure to one definition: it is logged and the loop
                // goes on. Exceptions thrown outside it, such as when opening the list, reach the
                // outer catch and end the install.
                try {
                    const korr::RegistryKey definition = unitKey.subKey(version);
                    bool ok = false;
                    // ok is used twice, first for whether the value exists and then for whether it
                    // converts to a string. The path is tested and installed only when both
                    // succeeded.
                    const korr::RegistryValue value = definition.queryValue(L"FileName", &ok);
                    const String path = ok ? value.toString(String(), &ok) : String();
                    if (ok && korr::pathExists(path)) {
                        progress->setStatus(path);
                        vellora::installVdfFile(path);
                    }
                } catch (const korr::Exception& e) {
                    logInstallFailure(e, __LINE__);
                }
                // progress is a plain pointer and would dangle if the window had been destroyed
                // meanwhile, so the weak reference is asked before it is used. The checks repeat
                // below because slots of definitionStepped and events handled in the yield can
                // destroy the window too.
                if (!progress_)
                    return false;
                progress->setValue(++done);
                definitionStepped.emit(done);
                if (progress_)
                    wxSafeYield(progress_.get(), true);
                if (!progress_)
                    return false;
            }
        }
        closeProgress();
        // An abort during the yield after the last definition is not seen by the loop, so the flag
        // decides the result here.
        return !aborted;
    } catch (const korr::Exception& e) {
        logInstallFailure(e, __LINE__);
        closeProgress();
        return false;
    }
}

// No previous folder or no files to copy is a success, and it returns before a progress window is
// made.
bool ImportTXv3SettingsDialog::copyCalibrations()
{
    const String source = previousGenerationFolder(kPreviousCalibrationFolder);
    if (source.empty())
        return true;
    const std::vector<FileCopy> files = calibrationCopies(source, settings_.calibrationsFolder());
    if (files.empty())
        return true;
    // Being a local object, it destroys its progress window on return and also when an exception
    // leaves the copy.
    CopyWindows windows(this);
    return copyFilesAsking(files, windows);
}

// Only constructs the dialog; showing it is left to the caller.
wxDialog* makeImportTXv3SettingsDialog(wxWindow* parent, korr::UserSettings& settings)
{
    return new ImportTXv3SettingsDialog(parent, settings);
}

} // namespace txcore
