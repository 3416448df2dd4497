/*
 * Walks the user through moving a calibration to another ECU version: choose the source, choose a
 * template or a target version, settle the leftovers, save. The pages mostly hold controls and
 * small checks; goNext() starts the work when a page is left and replaces that page's next link
 * where the result decides the route. entered() then fills the page just reached. The steps share
 * source_, destination_ and converter_ in the wizard, and the converter's messages end up in the
 * destination's notes. runAutoConversion() feeds the same steps with calibrations the caller
 * already has and a later start page.
 */
#include "app/calibration_tools/ConvertWizard.h"

#include "app/calibration_tools/CalibrationBrowse.h"
#include "app/calibration_tools/ConvertPageUnassigned.h"
#include "app/conversion/ConversionTemplate.h"
#include "app/conversion/ConversionTemplateModel.h"
#include "app/installation/windows/InstalledEcuPanel.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/help/HelpId.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <ctime>
#include <filesystem>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;

namespace {

constexpr long kTemplateGridStyle = wxVSCROLL | wxHSCROLL | wxBORDER_THEME;

void nameControl(const char* id, wxWindow* window)
{
    korr::AssignHelpId(korr::defineHelpId(id), window);
}

// Rows get proportion 0 and keep their own height. The sizer is returned so that a page can add a
// growing row afterwards, as the save page does with its notes.
wxBoxSizer* column(wxWindow* page, std::initializer_list<wxWindow*> rows)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* row : rows)
        sizer->Add(row, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    return sizer;
}

// Local time as eight date digits, a T and six time digits; these 15 characters and the terminator
// fit the 32-byte buffer. It serves as a file name where no source name exists.
String timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &local);
    return String(text);
}

// Compares whole path components, not characters, so /tmp/cal lies inside /tmp while /tmpfiles
// does not; a folder counts as inside itself. weakly_canonical resolves links and dots first and
// accepts paths whose tail does not exist. An empty path or folder gives false.
bool insideFolder(const String& path, const String& folder)
{
    if (path.empty() || folder.empty())
        return false;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path.ToStdWstring(), ec);
    const std::filesystem::path f = std::filesystem::weakly_canonical(folder.ToStdWstring(), ec);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        // A trailing separator makes an empty last component, which has no counterpart to compare.
        if (fi->empty())
            continue;
        if (pi == p.end() || *pi != *fi)
            return false;
    }
    return true;
}

void errorBox(const String& text, wxWindow* parent)
{
    gw::showError(text, wxOK, parent);
}

} // namespace

// Strips up to three extensions, so a name with stacked suffixes gives its plain start:
// base.v2.cal becomes base.v2, then base, and the third pass changes nothing. With four suffixes
// the first one stays: a.b.c.d.e becomes a.b.
String convertedBaseName(const String& path)
{
    String base = korr::fileName(path);
    for (int i = 0; i < 3; ++i)
        base = korr::fileStem(base);
    return base;
}

// True for a partial definition, or for one whose file name, without its extensions and in lower
// case, contains "customer". Only the file name counts, so a folder of that name has no effect.
bool isRestrictedDefinition(const vellora::Vdf& definition)
{
    if (definition.isPartial())
        return true;
    String stem = korr::fileName(definition.filePath());
    // Ends when a further pass changes nothing, that is, when no extension is left.
    for (String shorter = korr::fileStem(stem); shorter != stem; shorter = korr::fileStem(stem))
        stem = shorter;
    return stem.lower().ToStdWstring().find(L"customer") != std::wstring::npos;
}

// ---- ConvertPageSelectCal ---------------------------------------------------

ConvertPageSelectCal::ConvertPageSelectCal(ConvertWizard* wizard) : TWizardPage(wizard)
{
    auto* label =
        new gw::Label(this, translate("Select Calibration to convert to a different ECU version:"));
    useCurrent_ = new gw::CheckBox(this, translate("Convert from currently open calibration"));
    auto* fileLabel = new gw::Label(this, translate("Convert from specific file:"));
    file_ = new CalFileBrowseEdit(this, translate("&Browse..."), {}, wizard->host().userSettings());
    file_->setStyle(wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    auto* info = new gw::IconLabel(this, gw::loadIcon("info.png"),
                                   translate("Files can be dragged into the above box."));
    nameControl("ConvertPageSelectCal/label", label);
    nameControl("ConvertPageSelectCal/useCurrentCalCheck", useCurrent_);
    nameControl("ConvertPageSelectCal/fileSelectLabel", fileLabel);
    nameControl("ConvertPageSelectCal/fileEdit", file_);
    nameControl("ConvertPageSelectCal/fileLabel", info);
    column(this, {label, useCurrent_, fileLabel, file_, info});

    // Ticking the box changes both which input is enabled and whether Next is allowed; a new file
    // name affects only Next.
    useCurrent_->changed.connect(this, [this](bool) {
        updateStates();
        updateWizardButtons();
    });
    file_->changed.connect(this, [this](const String&) { updateWizardButtons(); });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        updateStates();
        event.Skip();
    });
    // With a calibration open the box starts ticked, and updateStates() then disables the file
    // field.
    useCurrent_->SetValue(wizard->host().currentCalibration() != nullptr);
    updateStates();
}

// Runs on idle as well, so the box is cleared and locked when the host has no open calibration,
// which leaves the file field as the only source.
void ConvertPageSelectCal::updateStates()
{
    const bool held = owner()->host().currentCalibration() != nullptr;
    if (!held && useCurrent_->GetValue())
        useCurrent_->SetValue(false);
    useCurrent_->Enable(held);
    file_->Enable(!useCurrent_->GetValue());
}

// Asks for a file name, not for a readable file; takeSource() loads it and reports failures when
// the user goes on.
bool ConvertPageSelectCal::isNextEnabled()
{
    return useCurrent_->GetValue() || !file_->value().empty();
}

// ---- ConvertPageNewVersion --------------------------------------------------

ConvertPageNewVersion::ConvertPageNewVersion(ConvertWizard* wizard)
    : TWizardPage(wizard), model_(std::make_unique<ConversionTemplateModel>())
{
    auto* label = new gw::Label(
        this,
        translate("Now select a conversion template or an ECU version for manual conversion."));
    tabs_ = new wxNotebook(this, wxID_ANY);
    grid_ = new gw::ModelGridAuto(tabs_, kTemplateGridStyle);
    grid_->setModel(model_.get());
    grid_->setCellRenderer(model_->createRenderer());
    grid_->headerView();
    auto* manual = new gw::Panel(tabs_);
    installed_ = new InstalledEcuPanel(manual, wizard->host().store());
    auto* manualSizer = new wxBoxSizer(wxVERTICAL);
    manualSizer->Add(installed_, 1, wxEXPAND);
    manual->SetSizer(manualSizer);
    // The order of the tabs matters: the template tab is 0 and the manual tab is 1, the index that
    // manualSelected() and selectManual() rely on.
    tabs_->AddPage(grid_, translate("Template"), true);
    tabs_->AddPage(manual, translate("Manual"), false);
    nameControl("ConvertPageNewVersion/tabs", tabs_);
    nameControl("ConvertPageNewVersion/convertList", grid_);
    nameControl("ConvertPageNewVersion/manualPanel", manual);
    nameControl("ConvertPageNewVersion/installedEcus", installed_);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxEXPAND | wxALL, 5);
    sizer->Add(tabs_, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);

    // Next depends on the tab shown as well as on the selection in it, so both grids and the tab
    // change refresh the buttons.
    grid_->selectionChanged.connect(this,
                                    [this](const korr::ModelSelection&) { updateWizardButtons(); });
    installed_->versionsGrid()->selectionChanged.connect(
        this, [this](const korr::ModelSelection&) { updateWizardButtons(); });
    // Activating a version acts like pressing Next, so it has to pass the same test.
    installed_->activated.connect(this, [this](const vellora::EcuIdentity&) {
        if (isNextEnabled())
            owner()->goNext();
    });
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        updateWizardButtons();
        event.Skip();
    });
}

// model_ is a member and dies before the grid, which the base class destroys as a child window.
ConvertPageNewVersion::~ConvertPageNewVersion()
{
    grid_->setModel(nullptr);
}

bool ConvertPageNewVersion::manualSelected() const
{
    return tabs_->GetSelection() == 1;
}

void ConvertPageNewVersion::selectManual()
{
    tabs_->SetSelection(1);
}

// Fixed targets are enough on their own, even with nothing selected. Otherwise the tab being shown
// decides which selection counts.
bool ConvertPageNewVersion::isNextEnabled()
{
    if (!owner()->targetIdentities().empty())
        return true;
    if (manualSelected())
        return installed_->selectedInstalledEcu().has_value();
    return model_->isValidRow(grid_->currentRow());
}

// Returns a copy, which stays usable after refreshTemplates() has replaced the model's entries.
std::optional<ConversionTemplateEntry> ConvertPageNewVersion::selectedTemplate() const
{
    const int row = grid_->currentRow();
    if (!model_->isValidRow(row))
        return std::nullopt;
    return model_->at(row);
}

// An empty identity stands for no selection; isRestricted() and prepareConversion() test for it
// before they ask the host for a definition.
vellora::EcuIdentity ConvertPageNewVersion::selectedIdentity() const
{
    const std::optional<vellora::InstalledEcu> installed = installed_->selectedInstalledEcu();
    return installed ? installed->identity : vellora::EcuIdentity();
}

// Starts again from the host's list, then removes templates that do not fit the source and those
// that do not fit the fixed target. Without a source or a target that filter is left out.
// Selecting row 0 makes Next available as soon as one template fits.
void ConvertPageNewVersion::refreshTemplates()
{
    wxBusyCursor busy;
    ConversionTemplateList list = owner()->host().templates();
    if (vellora::Calibration* source = owner()->source())
        removeSourceMismatches(list, source->vdf()->identity());
    for (const vellora::EcuIdentity& target : owner()->targetIdentities()) {
        removeTargetMismatches(list, target);
        break; // the first fixed target names the version converted to
    }
    model_->setEntries(list);
    if (model_->count() > 0)
        grid_->selectRow(0);
    updateWizardButtons();
}

// Fixed targets take the choice of version away from the user: the first is selected and the panel
// is locked, while an empty list unlocks it. The templates are filtered again afterwards, and if
// none fits the manual tab is shown.
void ConvertPageNewVersion::fixTargets()
{
    const vellora::EcuIdentityList& targets = owner()->targetIdentities();
    if (!targets.empty())
        installed_->selectInstalled(targets.front());
    installed_->Enable(targets.empty());
    refreshTemplates();
    if (model_->count() == 0)
        selectManual();
}

// ---- ConvertPageCustomerVdf -------------------------------------------------

ConvertPageCustomerVdf::ConvertPageCustomerVdf(ConvertWizard* wizard) : TWizardPage(wizard)
{
    auto* warning = new gw::IconLabel(
        this, gw::loadIcon("warning.48x48.png"),
        translate("The conversion involves a restricted access ecu definition file.\nThis will "
                  "result in an invalid calibration in most cases.\nContact your supplier in "
                  "order to make an appropriate conversion."));
    continue_ = new gw::CheckBox(this, translate("Convert anyway (not recommended)"));
    nameControl("ConvertPageCustomerVdf/warningLabel", warning);
    nameControl("ConvertPageCustomerVdf/continueAnywayCheck", continue_);
    column(this, {warning, continue_});
    continue_->changed.connect(this, [this](bool) { updateWizardButtons(); });
}

// The tick is the only way on from this page, and goNext() starts the conversion when the page is
// left.
bool ConvertPageCustomerVdf::isNextEnabled()
{
    return continue_->GetValue();
}

// ---- ConvertPageConvertAddr -------------------------------------------------

ConvertPageConvertAddr::ConvertPageConvertAddr(ConvertWizard* wizard) : TWizardPage(wizard)
{
    // The page only records the choice; convertByAddress() reads the box when the page is left.
    auto* options = new gw::Label(this, translate("Conversion options:"));
    byAddress_ = new gw::CheckBox(this, translate("Convert unassigned items by address"));
    auto* note = new gw::Label(
        this, wrapLabel(translate(
                  "Conversion by address is generally NOT recommended because it can result in "
                  "very unusual values for converted items.  Only use this feature if you are "
                  "absolutely certain that you require it.  If in doubt, don't do it.")));
    nameControl("ConvertPageConvertAddr/optionsLabel", options);
    nameControl("ConvertPageConvertAddr/convertByAddressCheck", byAddress_);
    nameControl("ConvertPageConvertAddr/convertByAddressLabel", note);
    column(this, {options, byAddress_, note});
}

// ---- ConvertPageSave --------------------------------------------------------

ConvertPageSave::ConvertPageSave(ConvertWizard* wizard) : TWizardPage(wizard)
{
    auto* options = new gw::Label(this, translate("Save the converted calibration."));
    file_ = new CalFileBrowseEdit(this, translate("&Browse..."), {}, wizard->host().userSettings());
    file_->setStyle(wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    auto* notesLabel = new gw::Label(this, translate("Notes:"));
    notes_ = new gw::RichTextEdit(this, String(), wxTE_MULTILINE | wxTE_READONLY);
    nameControl("ConvertPageSave/optionsLabel", options);
    nameControl("ConvertPageSave/fileEdit", file_);
    nameControl("ConvertPageSave/notesLabel", notesLabel);
    nameControl("ConvertPageSave/notesEdit", notes_);
    // The notes take the spare height, so they are added separately with proportion 1.
    wxBoxSizer* sizer = column(this, {options, file_, notesLabel});
    sizer->Add(notes_, 1, wxEXPAND | wxALL, 5);
    file_->changed.connect(this, [this](const String&) { updateWizardButtons(); });
}

bool ConvertPageSave::isNextEnabled()
{
    return !file_->value().empty();
}

// Called from entered() on a visit with a destination, so identity and notes follow the current
// one, while a file name that is already there is kept. For an empty field the proposal is built
// from the source's folder and name and the new identity.
void ConvertPageSave::initialise(vellora::Calibration& destination)
{
    const vellora::EcuIdentity identity = destination.vdf()->identity();
    file_->setIdentities({identity});
    notes_->setText(destination.notes());
    if (!file_->value().empty())
        return;
    IConvertWizardHost& host = owner()->host();
    const String source = owner()->sourcePath();
    String folder = source.empty() ? String() : korr::parentPath(source);
    // A source opened from the temporary folder would put the result there as well, so the host's
    // default folder takes its place.
    if (insideFolder(folder, korr::tempPath()))
        folder = host.defaultFolder(false);
    String base = convertedBaseName(source);
    if (base.empty())
        base = timeStamp();
    // A failing proposal is reported and leaves the field empty, so Next stays off until a name is
    // entered.
    try {
        file_->setFileName(host.calibrationPath(folder, base, identity));
    } catch (const korr::Exception& e) {
        errorBox(e.message(), this);
    }
    updateWizardButtons();
}

// Returns true only when the file was written; false keeps goNext() on this page. In silent mode
// error texts go to the last message instead of a box, and the questions about a missing folder or
// an existing file count as answered with no.
bool ConvertPageSave::save(vellora::Calibration& destination)
{
    const bool silent = korr::silentModeDepth() > 0;
    const String path = file_->value();
    if (path.empty()) {
        if (silent)
            korr::setLastMessage(translate("Filename not selected."));
        else
            errorBox(translate("Select a file name for save"), this);
        return false;
    }
    // Without an unattended policy to consult, a silent save makes no folder
    // and replaces no file.
    const String folder = korr::parentPath(path);
    if (!folder.empty() && !korr::directoryExists(folder)) {
        if (silent ||
            gw::AppMessageBox(
                String(translate("Folder \"%0\" does not exist.\nCreate it?")).arg(folder),
                wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
            return false;
        korr::createDirectories(folder);
    }
    if (korr::isRegularFile(path)) {
        if (silent || gw::AppMessageBox(
                          String(translate("File \"%0\" already exists.\nOverwrite?")).arg(path),
                          wxYES_NO | wxICON_QUESTION, this) != wxID_YES)
            return false;
    }
    std::vector<String> warnings;
    // saveToPath() reports success as 0; any other result leads on to the message below.
    if (destination.saveToPath(path, warnings) == 0)
        return true;
    const String text = String(translate("Could not write to \"%0\".\n")).arg(path) +
                        korr::explainFileNotWritable(path);
    if (silent)
        korr::setLastMessage(text);
    else
        errorBox(text, this);
    return false;
}

// ---- ConvertPageComplete ----------------------------------------------------

ConvertPageComplete::ConvertPageComplete(ConvertWizard* wizard) : TWizardPage(wizard)
{
    auto* label = new gw::Label(this, translate("Calibration conversion is now complete."));
    // goNext() reads the box when the page is left; an automatic run clears and locks it.
    open_ = new gw::CheckBox(this, translate("Open converted calibration"));
    nameControl("ConvertPageComplete/label", label);
    nameControl("ConvertPageComplete/openConvertedCalCheck", open_);
    column(this, {label, open_});
}

// ---- ConvertWizard ----------------------------------------------------------

ConvertWizard::ConvertWizard(wxWindow* parent, IConvertWizardHost& host)
    : gw::Wizard(parent, translate("Convert Calibration"),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      host_(host)
{
    // The page constructors ask the wizard's host for settings, the store and the open
    // calibration, so the host has to be set before the first page is made.
    selectCal_ = new ConvertPageSelectCal(this);
    newVersion_ = new ConvertPageNewVersion(this);
    customer_ = new ConvertPageCustomerVdf(this);
    unassigned_ = new ConvertPageUnassigned(this);
    convertAddr_ = new ConvertPageConvertAddr(this);
    save_ = new ConvertPageSave(this);
    complete_ = new ConvertPageComplete(this);
    for (gw::WizardPage* page : std::initializer_list<gw::WizardPage*>{
             selectCal_, newVersion_, customer_, unassigned_, convertAddr_, save_, complete_})
        addPage(page);
    nameControl("ConvertWizard/pageSelectCal", selectCal_);
    nameControl("ConvertWizard/pageNewVersion", newVersion_);
    nameControl("ConvertWizard/pageCustomerVdf", customer_);
    nameControl("ConvertWizard/pageUnassigned", unassigned_);
    nameControl("ConvertWizard/pageConvertAddress", convertAddr_);
    nameControl("ConvertWizard/pageSave", save_);
    nameControl("ConvertWizard/pageComplete", complete_);

    // The default route leaves out the restricted-access page: source, version, leftovers, by
    // address, save, complete. customer_ comes into play when goNext() links newVersion_ to it,
    // and later decisions replace further links in the same way.
    selectCal_->chain(newVersion_);
    customer_->chain(unassigned_);
    newVersion_->chain(unassigned_);
    unassigned_->chain(convertAddr_);
    convertAddr_->chain(save_);
    save_->chain(complete_);

    converter_.message.connect(this, [this](const String& message) { appendNote(message); });
    setPage(selectCal_);
    buildLayout();
    nameControl("ConvertWizard/backButton", backButton());
    nameControl("ConvertWizard/nextButton", nextButton());
    nameControl("ConvertWizard/cancelButton", cancelButton());
}

// Delegates first and takes ownership afterwards. The parameter keeps the host alive in between,
// and moving the pointer does not move the host, so the reference stays valid. The pointer must
// not be null.
ConvertWizard::ConvertWizard(wxWindow* parent, std::unique_ptr<IConvertWizardHost> host)
    : ConvertWizard(parent, *host)
{
    ownedHost_ = std::move(host);
}

ConvertWizard::~ConvertWizard()
{
    // The handler captures this wizard, so it is cut off before the pages are taken apart.
    converter_.message.disconnect(this);
    // Relinking leaves pages pointing at neighbours that no longer point
    // back; the links go before the pages do, so none sees a page that is gone.
    for (gw::WizardPage* page : std::initializer_list<gw::WizardPage*>{
             selectCal_, newVersion_, customer_, unassigned_, convertAddr_, save_, complete_}) {
        page->clearPrevious();
        page->setNext(nullptr);
    }
}

// Messages that arrive before there is a destination are dropped. The first line of empty notes
// gets no leading newline; later messages start a new line.
void ConvertWizard::appendNote(const String& message)
{
    if (!destination_)
        return;
    const String notes = destination_->notes();
    destination_->setNotes(notes.empty() ? message : notes + String("\n") + message);
}

// The list is stored before fixTargets() runs, which reads it back through the page's owner.
void ConvertWizard::setTargetIdentities(const vellora::EcuIdentityList& identities)
{
    targets_ = identities;
    newVersion_->fixTargets();
}

String ConvertWizard::convertedFilePath() const
{
    return save_->fileEdit()->value();
}

// Empty when the source did not come from the file field, that is, for automatic runs and for the
// open calibration; the save page then names the file by time stamp.
String ConvertWizard::sourcePath() const
{
    if (automatic_ || selectCal_->useCurrentCheck()->GetValue())
        return String();
    return selectCal_->fileEdit()->value();
}

// runAutoConversion() sets start_ to skip earlier pages; without it the wizard begins with the
// choice of source.
gw::WizardPage* ConvertWizard::startPage() const
{
    return start_ ? start_ : selectCal_;
}

// The first page is not reached through goNext(), so entered() has to be called for it here. A run
// that starts on the save page would otherwise show neither identity nor notes.
int ConvertWizard::run()
{
    setPage(startPage());
    entered();
    return gw::runModalLoop(*this, [this] { return runModal(); });
}

// source_ only points; loadedSource_ owns a calibration read from a file, while the open one stays
// with the host. Both are cleared first, so a failed load leaves no earlier source behind. False
// keeps the wizard on the page.
bool ConvertWizard::takeSource()
{
    wxBusyCursor busy;
    source_ = nullptr;
    loadedSource_.reset();
    if (selectCal_->useCurrentCheck()->GetValue()) {
        source_ = host_.currentCalibration();
    } else {
        try {
            loadedSource_ = host_.loadCalibration(selectCal_->fileEdit()->value());
            source_ = loadedSource_.get();
        } catch (const korr::Exception& e) {
            errorBox(e.message(), this);
        } catch (const std::exception& e) {
            errorBox(String::fromUtf8(e.what()), this);
        } catch (...) {
            errorBox(translate("Unspecified Exception"), this);
        }
    }
    // A calibration without a definition is turned down, since later steps read its name and
    // identity from there.
    if (!source_ || !source_->vdf())
        return false;
    newVersion_->installedEcus()->selectNameVersion(source_->vdf()->name().toStdString(),
                                                    std::string());
    return true;
}

// Decides whether the warning page comes before the conversion. A template that loads settles it
// with no, and neither definition is looked at. Otherwise the target's definition is tested first
// and the source's after it; one restricted definition is enough.
bool ConvertWizard::isRestricted()
{
    vellora::EcuIdentityList targets;
    if (!newVersion_->manualSelected()) {
        const std::optional<ConversionTemplateEntry> entry = newVersion_->selectedTemplate();
        if (entry) {
            // Loaded here only as a test and then dropped; prepareConversion() loads the template
            // again to run it.
            ConversionTemplate conversion(
                [this](const vellora::EcuIdentityList& ids) { return host_.definition(ids); },
                host_.settings());
            if (conversion.loadTemplate(entry->path))
                return false;
            targets = {entry->targetIdentity};
        }
    } else {
        targets =
            targets_.empty() ? vellora::EcuIdentityList{newVersion_->selectedIdentity()} : targets_;
    }
    // A target definition that cannot be found does not count as restricted, and the source is
    // still tested. For a manual conversion prepareConversion() reports the missing one.
    if (!targets.empty() && !targets.front().empty())
        if (const std::shared_ptr<vellora::Vdf> vdf = host_.definition(targets))
            if (isRestrictedDefinition(*vdf))
                return true;
    return source_ && source_->vdf() && isRestrictedDefinition(*source_->vdf());
}

// Only a manual conversion can lead to the leftovers: with 3 new objects unmatched it gives the
// unassigned page, with none it goes straight to save. A template leads to save whatever its
// result.
gw::WizardPage* ConvertWizard::pageAfterPreparing(bool manual) const
{
    if (manual && !converter_.onlyInFirst.empty())
        return unassigned_;
    return save_;
}

// Runs the conversion and returns the page to follow, which the caller links or starts on. A
// korr::Exception is shown and does not stop the step, so the save page can be reached without a
// destination; goNext() refuses to leave it then.
gw::WizardPage* ConvertWizard::prepareConversion()
{
    wxBusyCursor busy;
    const bool manual = newVersion_->manualSelected();
    try {
        // Going back and converting again would otherwise start with the lists of the previous
        // run.
        converter_.clearLists();
        if (!source_)
            return pageAfterPreparing(manual);
        if (manual) {
            const vellora::EcuIdentityList targets =
                targets_.empty() ? vellora::EcuIdentityList{newVersion_->selectedIdentity()}
                                 : targets_;
            const vellora::EcuIdentity target =
                targets.empty() ? vellora::EcuIdentity() : targets.front();
            // A destination that already matches the target is reused, which is also how the one
            // handed to runAutoConversion() is kept. A different target gets a fresh calibration.
            if (!destination_ ||
                !vellora::EcuIdentity::matches(destination_->vdf()->identity(), target)) {
                const std::shared_ptr<vellora::Vdf> vdf =
                    target.empty() ? nullptr : host_.definition(targets);
                if (!vdf) {
                    errorBox(String(translate("Failed to open ECU definition file for %0"))
                                 .arg(target.displayNameOrUnknown()),
                             this);
                    return complete_;
                }
                destination_ = std::make_shared<vellora::Calibration>(*vdf);
            }
            // The destination is the converter's first side, so onlyInFirst lists new objects.
            // setup() reads the lists at once and has to come after the conversion.
            converter_.convert(*destination_, *source_);
            unassigned_->setup(source_, destination_.get(), &converter_);
        } else if (const std::optional<ConversionTemplateEntry> entry =
                       newVersion_->selectedTemplate()) {
            ConversionTemplate conversion(
                [this](const vellora::EcuIdentityList& ids) { return host_.definition(ids); },
                host_.settings());
            if (conversion.loadTemplate(entry->path)) {
                // execute() is given the present destination, if there is one. A null result
                // leaves destination_ as it is.
                if (std::shared_ptr<vellora::Calibration> converted =
                        conversion.execute(*source_, destination_))
                    destination_ = std::move(converted);
            } else {
                errorBox(translate("An error occurred when loading the conversion template."),
                         this);
            }
        } else {
            errorBox(translate("Inavlid conversion template selected"), this);
        }
    } catch (const korr::Exception& e) {
        errorBox(e.message(), this);
    }
    return pageAfterPreparing(manual);
}

// Does nothing unless there are both calibrations, leftovers and a ticked box. The remark is added
// to the notes after the pass, so a pass that throws leaves none.
void ConvertWizard::convertByAddress()
{
    wxBusyCursor busy;
    if (!source_ || !destination_ || converter_.onlyInFirst.empty() ||
        !convertAddr_->convertByAddressCheck()->GetValue())
        return;
    try {
        vellora::VdfDataRefMatcher matcher;
        converter_.convertPass(*destination_, *source_, matcher);
        destination_->setNotes(destination_->notes() +
                               String("\n\nRemaining items converted by comcode / address."));
    } catch (const korr::Exception& e) {
        errorBox(e.message(), this);
    }
}

// Called from run() and goNext() once a page has become current. Filling pages here and not in
// their constructors lets them show what earlier steps produced, such as the notes a conversion
// has written.
void ConvertWizard::entered()
{
    gw::WizardPage* page = currentPage();
    if (page == newVersion_) {
        newVersion_->refreshTemplates();
        // With no fitting template the manual tab is the only one that can lead on.
        if (newVersion_->templateModel().count() == 0)
            newVersion_->selectManual();
    } else if (page == save_ && destination_) {
        save_->initialise(*destination_);
    }
}

// Work for the page being left is done before the base class moves on, so returning false stays on
// that page. entered() has to follow the move because it acts on the new current page.
bool ConvertWizard::goNext()
{
    gw::WizardPage* page = currentPage();
    // The page to go to replaces the current page's next link.
    auto goTo = [page](gw::WizardPage* next) { page->chain(next); };
    if (page == selectCal_) {
        if (!takeSource())
            return false;
    } else if (page == newVersion_) {
        // A restricted definition leads to the warning page, and the conversion waits until that
        // page is left; otherwise it runs here and its result picks the next page.
        goTo(isRestricted() ? static_cast<gw::WizardPage*>(customer_) : prepareConversion());
    } else if (page == customer_) {
        goTo(prepareConversion());
    } else if (page == unassigned_) {
        // Objects assigned by hand have left onlyInFirst. If 3 were left over and all 3 were
        // assigned, the by-address page is skipped; with 1 remaining it is shown. The casts give
        // both branches the same pointer type.
        goTo(converter_.onlyInFirst.empty() ? static_cast<gw::WizardPage*>(save_)
                                            : static_cast<gw::WizardPage*>(convertAddr_));
    } else if (page == convertAddr_) {
        // Runs before the save page is entered, so its remark is already in the notes that page
        // shows.
        convertByAddress();
    } else if (page == save_) {
        // Reached when no conversion has produced a calibration, so there is nothing to write.
        if (!destination_) {
            gw::AppWarningMessageBox(translate("Destination calibration object is not valid."),
                                     wxOK, this);
            return false;
        }
        wxBusyCursor busy;
        if (!save_->save(*destination_))
            return false;
    } else if (page == complete_) {
        // The host is given the path of the saved file, not the calibration held in memory.
        if (complete_->openConvertedCheck()->GetValue())
            host_.openCalibration(convertedFilePath());
    }
    if (!gw::Wizard::goNext())
        return false;
    entered();
    return true;
}

// Converts between two calibrations the caller already has. The wizard takes a share in the
// destination but only points at the source, which must outlive the run. The result is that of
// run().
int ConvertWizard::runAutoConversion(vellora::Calibration& source,
                                     std::shared_ptr<vellora::Calibration> destination)
{
    // Checked before any state changes, since the identity is read from the definition below.
    if (!destination || !destination->vdf())
        throw korr::Exception(translate("Invalid ECU definition pointer"));
    automatic_ = true;
    source_ = &source;
    destination_ = std::move(destination);
    // Has to follow the assignment of source_, because it refreshes the template list, which is
    // filtered by the source as well as by this target.
    setTargetIdentities({destination_->vdf()->identity()});
    const String folder = host_.defaultFolder(true);
    // A name set now is kept by initialise(), which fills only an empty field. If building it
    // throws, the field stays as it is and the run goes on.
    try {
        save_->fileEdit()->setFileName(
            host_.calibrationPath(folder, timeStamp(), destination_->vdf()->identity()));
    } catch (const korr::Exception& e) {
        errorBox(e.message(), this);
    }
    complete_->openConvertedCheck()->SetValue(false);
    complete_->openConvertedCheck()->Enable(false);
    // Makes save the last page. goNext() relinks other pages but not this one, so the cut holds.
    save_->setNext(nullptr);
    // Without a fitting template there is nothing to choose, so the manual conversion runs before
    // the dialog opens and the wizard starts on the page it returns. That page loses its back
    // link, as the steps before it were not shown.
    if (newVersion_->templateModel().count() == 0) {
        newVersion_->selectManual();
        gw::WizardPage* next = prepareConversion();
        next->clearPrevious();
        start_ = next;
    } else {
        start_ = newVersion_;
        // Back would lead to the source page, and leaving that again would let takeSource()
        // replace the caller's source.
        newVersion_->clearPrevious();
    }
    return run();
}

} // namespace txcore
