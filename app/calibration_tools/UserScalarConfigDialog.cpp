#include "app/calibration_tools/UserScalarConfigDialog.h"

#include "app/dashboard/UserScalarSelector.h"
#include "app/help/ContextHelp.h"
#include "app/help/HelpIdRegistry.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/ui/ColourContrast.h"
#include "core/models/properties/GridLayoutSetting.h"
#include "core/runtime/files/Files.h"
#include "core/units/UnitPreferences.h"
#include "core/units/UnitQuantity.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/transactions/Ecu.h"
#include "gui/controls/ModelComboBox.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <exception>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statline.h>

namespace txcore {

using korr::String;
using korr::translate;
using korr::units::UnitRef;

namespace {

bool namesBaseMarker(const UnitRef& unit)
{
    return unit.unit == String(korr::units::kBaseUnitMarker);
}

String bracketed(const String& name, const String& symbol)
{
    return name + String(" [") + symbol + String("]");
}

// The file chosen: the dialog's path, else its folder and file name (the
// parts a dialog whose chooser was never realised still knows).
String chosenPath(const wxFileDialog& dialog)
{
    const wxString path = dialog.GetPath();
    if (!path.empty())
        return String(path);
    return String(wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath());
}

} // namespace

// ---- UserScalarListModel ----

void UserScalarListModel::clear()
{
    rows_.clear();
}

void UserScalarListModel::append(vellora::UserScalar* scalar)
{
    rows_.emplace_back(scalar);
}

vellora::UserScalar* UserScalarListModel::scalarAt(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)].get() : nullptr;
}

int UserScalarListModel::rowCount(const korr::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

bool UserScalarListModel::isValidIndex(const korr::ModelIndex& index) const
{
    return index.row() >= 0 && index.row() < int(rows_.size()) && index.column() >= 0 &&
           index.column() < 2;
}

String UserScalarListModel::columnTitle(int column, const korr::ModelIndex&) const
{
    return translate(String(column == 0 ? "Name" : "Unit"));
}

korr::ModelFlags UserScalarListModel::flags(const korr::ModelIndex& index) const
{
    if (!isValidIndex(index))
        return korr::ModelFlags();
    return index.column() == 1 ? korr::kDefaultModelFlags
                               : korr::ModelFlags::fromBits(korr::kDefaultModelFlags.bits() & ~2u);
}

String UserScalarListModel::text(const korr::ModelIndex& index, int role) const
{
    const vellora::UserScalar* scalar = scalarAt(index.row());
    if (!scalar || (role != korr::DisplayRole && role != korr::SortRole))
        return String();
    return index.column() == 0 ? scalar->name() : unitText(index.row());
}

String UserScalarListModel::unitText(int row) const
{
    const vellora::UserScalar* scalar = scalarAt(row);
    if (!scalar || !preferences_)
        return String();
    const korr::units::UnitSelection* selection = preferences_->findSelection(scalar->name());
    const UnitRef unit = selection ? selection->unit : UnitRef();
    if (unit.isEmpty())
        return bracketed(translate(String(kDefaultUnitRowName)),
                         preferences_->unitSymbol(effectiveScalarBase(*scalar)));
    if (namesBaseMarker(unit))
        return bracketed(translate(String(kBaseUnitRowName)),
                         preferences_->unitSymbol(scalarBaseUnit(
                             *preferences_, *scalar, korr::units::BaseUnitScope::Resolved)));
    if (const korr::units::UnitDefinition* found = preferences_->findUnit(unit))
        return bracketed(found->longName, preferences_->unitSymbol(unit));
    return bracketed(translate(String("Invalid")), unit.scriptId());
}

bool UserScalarListModel::isInvalid(int row) const
{
    const vellora::UserScalar* scalar = scalarAt(row);
    if (!scalar || !preferences_ || !scalar->vdf())
        return false;
    return !preferences_->isSelectionCompatible(*scalar->vdf(), scalar->vdfIndex());
}

InvalidUnitColours invalidUnitColours()
{
    // The colour word 0xff0000c0: red 0xc0, opaque.
    const korr::RgbaColour ground{0xc0, 0x00, 0x00, 0xff};
    const korr::RgbaColour black{0, 0, 0, 0xff};
    const korr::RgbaColour white{0xff, 0xff, 0xff, 0xff};
    return {ground, korr::ui::contrastRatio(white, ground) >= korr::ui::contrastRatio(black, ground)
                        ? white
                        : black};
}

bool UserScalarListModel::colour(const korr::ModelIndex& index, int role,
                                 korr::RgbaColour& colour) const
{
    if (index.column() != 1 || !isInvalid(index.row()))
        return false;
    // The text too: the theme's own text colour does not read on the red in
    // both themes.
    const InvalidUnitColours colours = invalidUnitColours();
    colour = role == korr::TextColourRole ? colours.text : colours.ground;
    return true;
}

int UserScalarListModel::compare(const korr::ModelIndex& a, const korr::ModelIndex& b) const
{
    return text(a, korr::DisplayRole).CmpNoCase(text(b, korr::DisplayRole));
}

bool listsUserScalar(const vellora::UserScalar& scalar)
{
    if (scalar.isOptionUserScalar() || scalar.hidden())
        return false;
    // One that only forwards to another scalar chooses no unit itself.
    if (scalar.parent() >= 0 && scalar.dynamicUnitsOption() < 0)
        return false;
    return true;
}

// ---- UserScalarConfigDialog ----

UserScalarConfigDialog::UserScalarConfigDialog(wxWindow* parent, korr::UserSettings& settings)
    : korr::gui::wx::Dialog(parent, translate(String("Configure Units / Scaling")),
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY,
                            wxString("UserScalarConfigDialog")),
      settings_(settings), sort_(new korr::ModelProxySort)
{
    sort_->setSourceModel(&model_);
    grid_ = new korr::gui::wx::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    edit_ = new wxButton(this, wxID_ANY, translate(String("Edit...")));
    load_ = new wxButton(this, wxID_ANY, translate(String("Load...")));
    save_ = new wxButton(this, wxID_ANY, translate(String("Save...")));
    auto* ok = new wxButton(this, wxID_OK, translate(String("&Ok")));
    help_ = new wxButton(this, wxID_HELP, translate(String("&Help")));
    // The program's button-sized pictures where it has them (a larger image
    // of the name is left out); the edit button is then a picture alone,
    // else it keeps its text.
    const auto picture = [](wxButton* button, const char* name) {
        const korr::gui::wx::Icon icon = korr::gui::wx::loadIcon(name);
        if (icon.isEmpty() || icon.bitmap(100).GetHeight() > 16)
            return false;
        button->SetBitmap(icon.bundle());
        return true;
    };
    if (picture(edit_, "units-user.png"))
        edit_->SetLabel(wxString());
    picture(load_, "folder-open.png");
    picture(save_, "save.png");
    picture(help_, "info.png");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    auto* files = new wxBoxSizer(wxHORIZONTAL);
    files->Add(edit_, 0);
    files->AddStretchSpacer(1);
    files->Add(load_, 0);
    files->AddSpacer(5);
    files->Add(save_, 0);
    sizer->Add(files, 0, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticLine(this), 0, wxEXPAND);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer(1);
    bottom->Add(ok, 0);
    bottom->AddSpacer(5);
    bottom->Add(help_, 0);
    sizer->Add(bottom, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    SetSize(korr::gui::wx::scaleByDpi(this, 350, 400));
    Centre(wxBOTH);
    korr::gui::wx::restoreGeometry(*this, settings_, String(kGeometryKey));

    const auto& ids = korr::helpIdRegistry.UserScalarConfigDialog;
    korr::AssignHelpId(*ids.grid, grid_);
    korr::AssignHelpId(*ids.editButton, edit_);
    korr::AssignHelpId(*ids.loadButton, load_);
    korr::AssignHelpId(*ids.saveButton, save_);
    korr::AssignHelpId(*ids.okButton, ok);
    korr::AssignHelpId(*ids.helpButton, help_);

    destroyOnClose = true;
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    edit_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { editSelected(); });
    load_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { importUnits(); });
    save_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { exportUnits(); });
    help_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { showHelp(); });

    // By name, ascending, until the user sorts otherwise; the header's
    // clicks re-sort.
    setSort(0, 1);
    grid_->setModel(sort_.get());
    grid_->setEditorFactory(this);
    korr::gui::wx::HeaderView* header = grid_->headerView();
    header->setSortable(true);
    header->sortChanged.connect(this, [this](int column, int order) { setSort(column, order); });

    viewSettings_.push_back(korr::gridLayoutSetting(*grid_, String(kColumnsKey)));
    viewSettings_.push_back(sort_->stateSetting(String(kSortingKey)));
    viewSettings_.load(settings_);
    // The grid gives its columns the widths of their content whenever its
    // rows are filled anew: the kept widths are put back after the first fill.
    columnsPending_ = !settings_.value(String(kColumnsKey)).toString().empty();
    sortColumn_ = sort_->sortColumn();
    sortDirection_ = int(sort_->sortMode());
    header->setSortOrder(sortColumn_, sortDirection_);
}

void UserScalarConfigDialog::setSort(int column, int direction)
{
    sortColumn_ = column;
    sortDirection_ = direction == 1 || direction == 2 ? direction : 0;
    sort_->setSort(column, static_cast<korr::ModelSortMode>(sortDirection_));
}

vellora::UserScalar* UserScalarConfigDialog::scalarAtRow(int row) const
{
    const korr::ModelIndex source = sort_->mapToSource(sort_->index(row, 0));
    return source.isValid() ? model_.scalarAt(source.row()) : nullptr;
}

void UserScalarConfigDialog::showHelp()
{
    korr::showContextHelp(korr::kUnitsHelpTopic);
}

UserScalarConfigDialog::~UserScalarConfigDialog()
{
    korr::gui::wx::saveGeometry(*this, settings_, String(kGeometryKey));
    viewSettings_.save(settings_);
    // The settings hold the grid and the proxy.
    viewSettings_.clear();
    calibrationReplaced_.disconnect();
    watchedDataChanged_.disconnect();
    grid_->setEditorFactory(nullptr);
    grid_->detachModel();
    sort_->setSourceModel(nullptr);
    try {
        if (Session* session = session_.get())
            if (korr::units::UnitPreferences* prefs = session->unitPreferences())
                prefs->save();
    } catch (const std::exception&) {
        // Closing already reported a save that failed.
    }
}

void UserScalarConfigDialog::setSession(Session* session)
{
    grid_->endEdit();
    calibrationReplaced_.disconnect();
    watchedDataChanged_.disconnect();
    model_.clear();
    model_.setPreferences(nullptr);
    session_ = session;
    if (session) {
        model_.setPreferences(session->unitPreferences());
        if (vellora::Ecu* ecu = session->ecu()) {
            korr::GuardedPtr<UserScalarConfigDialog> self(this);
            calibrationReplaced_ = ecu->calibrationReset.connect([self] {
                if (self)
                    self->CallAfter([self] {
                        if (self)
                            self->refresh();
                    });
            });
            watchedDataChanged_ = ecu->scalingChanged.connect([self] {
                if (self)
                    self->onWatchedDataChanged();
            });
        }
    }
    model_.announceReset();
    refresh();
}

void UserScalarConfigDialog::refresh()
{
    grid_->endEdit();
    Session* session = session_.get();
    vellora::Vdf* definition = session ? session->vdf() : nullptr;
    if (!definition)
        return;
    model_.clear();
    for (int i = 0; i < definition->userScalarCount(); ++i)
        if (vellora::UserScalar* scalar = definition->userScalarAt(i);
            scalar && listsUserScalar(*scalar))
            model_.append(scalar);
    model_.announceReset();
    if (columnsPending_ && model_.rowCount() > 0) {
        columnsPending_ = false;
        viewSettings_.front()->load(settings_);
    }
    if (model_.rowCount() > 0)
        openEditor(0);
}

void UserScalarConfigDialog::openEditor(int row)
{
    // Whole rows are selected; the cursor column says which cell edits.
    grid_->selectRow(row);
    grid_->moveSelection(1 - std::max(0, grid_->currentColumn()), 0);
    grid_->editCurrent(true);
}

void UserScalarConfigDialog::onWatchedDataChanged()
{
    model_.announceReset();
    if (UserScalarSelector* selector = editor_.get())
        selector->refresh();
}

wxWindow* UserScalarConfigDialog::createEditor(wxWindow* parent, korr::Model&,
                                               const korr::ModelIndex& index,
                                               const korr::ui::ModelEditorStyle&,
                                               korr::ModelEditorHost*)
{
    Session* session = session_.get();
    vellora::UserScalar* scalar = scalarAtRow(index.row());
    if (index.column() != 1 || !scalar || !session)
        return nullptr;
    auto* selector = new UserScalarSelector(parent, session->unitPreferences());
    editor_ = selector;
    selector->setScalar(scalar);
    selector->changed.connect(this, [this](vellora::UserScalar*) { apply(); });
    return selector;
}

void UserScalarConfigDialog::apply()
{
    Session* session = session_.get();
    korr::units::UnitPreferences* prefs = session ? session->unitPreferences() : nullptr;
    vellora::Vdf* definition = session ? session->vdf() : nullptr;
    if (prefs && definition)
        prefs->apply(*definition);
    grid_->Refresh();
}

void UserScalarConfigDialog::editSelected()
{
    const korr::ModelIndex first = grid_->selection().first();
    if (!first.isValid())
        return;
    openEditor(first.row());
    if (UserScalarSelector* selector = editor_.get())
        selector->combo().Popup();
}

String UserScalarConfigDialog::startFolder() const
{
    const String last = settings_.value(String(kLastUnitsFolderKey)).toString();
    if (!last.empty() && korr::pathExists(last))
        return last;
    return korr::programDataPath(String("export"), true);
}

void UserScalarConfigDialog::rememberFolder(const String& path)
{
    settings_.setValue(String(kLastUnitsFolderKey),
                       korr::Variant(String(wxFileName(path).GetPath())));
    settings_.save();
}

void UserScalarConfigDialog::exportUnits()
{
    try {
        wxFileDialog dialog(this, translate(String("Export Units")), startFolder(), wxString(),
                            translate(String("Unit Configuration Files (*.qxu)|*.qxu")),
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        if (korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) !=
            wxID_OK)
            return;
        const String path = chosenPath(dialog);
        rememberFolder(path);
        if (Session* session = session_.get())
            if (korr::units::UnitPreferences* prefs = session->unitPreferences())
                prefs->exportTo(path);
    } catch (const std::exception& error) {
        korr::gui::wx::AppWarningMessageBox(
            translate(String("Failed to export units: %1")).arg(korr::messageOf(error)), wxOK,
            this);
    }
}

void UserScalarConfigDialog::importUnits()
{
    Session* session = session_.get();
    if (!session)
        return;
    try {
        grid_->endEdit();
        wxFileDialog dialog(this, translate(String("Import Units")), startFolder(), wxString(),
                            translate(String("Unit Configuration Files (*.qxu)|*.qxu")),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        if (korr::gui::wx::runModalLoop(dialog, [&dialog] { return dialog.ShowModal(); }) !=
            wxID_OK)
            return;
        const String path = chosenPath(dialog);
        rememberFolder(path);
        session = session_.get();
        korr::units::UnitPreferences* prefs = session ? session->unitPreferences() : nullptr;
        if (prefs) {
            prefs->save();
            prefs->importFrom(path, prefs->calibration());
            if (vellora::Vdf* definition = session->vdf())
                prefs->apply(*definition);
        }
        refresh();
    } catch (const std::exception& error) {
        korr::gui::wx::AppWarningMessageBox(
            translate(String("Failed to import units: %1")).arg(korr::messageOf(error)), wxOK,
            this);
    }
}

void UserScalarConfigDialog::saveAndApply()
{
    Session* session = session_.get();
    korr::units::UnitPreferences* prefs = session ? session->unitPreferences() : nullptr;
    if (!prefs)
        return;
    try {
        prefs->save();
    } catch (const korr::Exception& error) {
        korr::gui::wx::showError(error.message(), wxOK, this);
    }
    if (vellora::Vdf* definition = session->vdf())
        prefs->apply(*definition);
}

void UserScalarConfigDialog::onCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const int rows = model_.rowCount();
    if ((key == WXK_PAGEUP || key == WXK_PAGEDOWN) && rows > 0) {
        const int row = std::clamp(std::max(0, grid_->currentRow()) + (key == WXK_PAGEUP ? -1 : 1),
                                   0, rows - 1);
        grid_->endEdit();
        openEditor(row);
        return;
    }
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && editor_.get()) {
        grid_->endEdit();
        return;
    }
    // Tab from the grid opens the unit editor; Shift+Tab from the editor
    // commits it. Any other Tab moves the focus as usual.
    if (key == WXK_TAB && !event.ControlDown() && !event.AltDown() && focusInGrid()) {
        if (!event.ShiftDown() && !grid_->editor() && rows > 0) {
            openEditor(std::max(0, grid_->currentRow()));
            if (grid_->editor())
                return;
        } else if (event.ShiftDown() && grid_->editor()) {
            grid_->endEdit();
            return;
        }
    }
    korr::gui::wx::Dialog::onCharHook(event);
}

bool UserScalarConfigDialog::focusInGrid() const
{
    for (const wxWindow* window = wxWindow::FindFocus(); window; window = window->GetParent()) {
        if (window == grid_)
            return true;
        if (window == this)
            break;
    }
    return false;
}

void UserScalarConfigDialog::onClose(wxCloseEvent& event)
{
    grid_->endEdit();
    saveAndApply();
    korr::gui::wx::Dialog::onClose(event);
}

} // namespace txcore
