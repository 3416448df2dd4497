/*
 * Runs the dialog in which items of a calibration are picked and saved as an aspect file.
 * CalAspectCreator holds the lists, and two CalAspectModel objects show its available and chosen
 * items for one kind at a time, being replaced when the tab changes. Buttons, double clicks and
 * drops become commands that the creator executes, and undo and redo act on the history it was
 * given. Saving builds the aspect from the creator, adds layout and notes, writes it and closes
 * the dialog. The grids point at the models and the models refer to the creator, so models are
 * detached before they are replaced or destroyed.
 */
#include "app/calibration_tools/CalAspectDialog.h"

#include "app/calibration_tools/CalBrowser.h"
#include "app/help/ContextHelp.h"
#include "app/help/HelpIdRegistry.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DragEventHandler.h"
#include "gui/widgets/DragInfo.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TabBar.h"

#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

String aspectTr(const char* text)
{
    return korr::translate(String(text));
}

// The position in this array is the tab number. The pages, captions and icons in build() are taken
// by the same index, so all of them have to be reordered together.
constexpr int kAspectKinds[3] = {korr::CalAspectCreator::kOptions, korr::CalAspectCreator::kTables,
                           korr::CalAspectCreator::kMaps};

// The inverse of kAspectKinds. A kind without a tab gives -1, on which selectKind() does nothing.
int aspectTabOfKind(int kind)
{
    for (int i = 0; i < 3; ++i)
        if (kAspectKinds[i] == kind)
            return i;
    return -1;
}

// Null when there is no ECU, when it has no calibration, or when asCalibration() gives none.
// create() refuses to open the dialog in these cases.
vellora::Calibration* aspectImageOf(vellora::Ecu* ecu)
{
    vellora::ICalibration* image = ecu ? ecu->calibration() : nullptr;
    return image ? vellora::asCalibration(*image) : nullptr;
}

// The aspect path beside a calibration file.
String aspectPathFor(const String& calibration)
{
    if (calibration.empty())
        return String();
    // Only the last extension is replaced: "car.v2.bin" gives "car.v2.aspectx". A name without one
    // gets it appended.
    std::filesystem::path path(calibration.toUtf8());
    path.replace_extension(".aspectx");
    return String::fromUtf8(path.string());
}

// A browser folder other than the base aspect folder becomes it.
void rememberBaseAspectFolder(korr::UserSettings& settings, const String& folder)
{
    // An empty or unchanged folder is skipped, so the settings are written only when there is
    // something new to keep.
    if (folder.empty() || folder == settings.folders().baseAspects)
        return;
    settings.folders().baseAspects = folder;
    settings.save();
}

} // namespace

// ---- CalAspectModel ----

CalAspectModel::CalAspectModel(korr::CalAspectCreator& creator, int kind, bool included)
    : creator_(creator), kind_(kind), included_(included)
{
    // A change in the creator can shift any row, so the grid is told to read everything again. The
    // connection is made under this object's address, by which the destructor removes it;
    // otherwise the creator, which outlives the models, would call a destroyed one.
    creator_.listsChanged.connect(this, [this] { emitReset(); });
}

CalAspectModel::~CalAspectModel()
{
    creator_.listsChanged.disconnect(this);
}

// Gives the creator's own list, not a copy, so it follows every move. A row is a position in this
// list, and the value there is the creator's index of the object within its kind.
const std::vector<int>& CalAspectModel::list() const
{
    return included_ ? creator_.chosen(kind_) : creator_.available(kind_);
}

int CalAspectModel::rowCount(const korr::ModelIndex& parent) const
{
    // The list is flat: only the root has rows, and a row has no children.
    return parent.isRoot() ? int(list().size()) : 0;
}

int CalAspectModel::columnCount(const korr::ModelIndex&) const
{
    return 1;
}

String CalAspectModel::columnTitle(int column, const korr::ModelIndex&) const
{
    return column == 0 ? aspectTr("Name") : String();
}

String CalAspectModel::text(const korr::ModelIndex& index, int role) const
{
    const std::vector<int>& rows = list();
    // A row may be asked for after the list has become shorter, so the range is checked against
    // the current list.
    if (role != korr::DisplayRole || index.column() != 0 || index.row() < 0 ||
        index.row() >= int(rows.size()))
        return String();
    vellora::MetaObject* object = creator_.objectAt(kind_, rows[std::size_t(index.row())]);
    return object ? object->name() : String();
}

// Turns selected grid rows into the creator's indexes, which the move commands expect. With a list
// of 4, 7 and 9, the rows 0 and 2 give 4 and 9. Rows beyond the current list are dropped.
std::vector<int> CalAspectModel::indexesOf(const korr::ModelSelection& selection) const
{
    const std::vector<int>& rows = list();
    std::vector<int> indexes;
    for (int row : selection.sortedRows())
        if (row >= 0 && row < int(rows.size()))
            indexes.push_back(rows[std::size_t(row)]);
    return indexes;
}

// ---- ObjectPage ----

ObjectPage::ObjectPage(wxWindow* parent, int kind)
    : gw::Panel(parent, wxString("ObjectPage"), 0), kind_(kind)
{
    // A page only stands for its kind in the tab bar and has no content. The two lists belong to
    // the dialog and are shared by the three tabs.
    SetSize(0, 0);
    // Calls the base class by name because this class's own Show() does not change the window.
    wxWindow::Show(false);
}

// Keeps the page hidden when the tab bar selects it, since a shown page could cover the dialog's
// controls. The window is left alone either way, and only the return value depends on the
// argument.
bool ObjectPage::Show(bool show)
{
    return !show;
}

// ---- UserScalarDepsDialog ----

UserScalarDepsDialog::UserScalarDepsDialog(wxWindow* parent,
                                           const std::vector<vellora::MetaObject*>& candidates)
    : gw::Dialog(parent, aspectTr("Add User Scalar Dependencies"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      candidates_(candidates)
{
    const int border = gw::defaultBorder();
    auto* text = new wxStaticText(
        this, wxID_ANY,
        wxString(aspectTr("Some items on the current tab are scaled depending\nupon the value of some "
                    "options (User Scalars).\n\nIncluding these in the aspect file may affect "
                    "how some\nquantities are scaled in the entire calibration (e.g. Engine "
                    "Load).\n\nWould you like to include these scaling factors?")));
    list_ = new wxCheckListBox(this, wxID_ANY);
    // Rows are appended in the order of candidates_, and checkedObjects() relies on equal
    // positions. A null candidate therefore still gets a row, with an empty name. Everything
    // starts checked.
    for (vellora::MetaObject* object : candidates_)
        list_->Check(list_->Append(wxString(object ? object->name() : String())), true);
    auto* ok = gw::makeLabelledOkButton(this, aspectTr("&Ok"));
    auto* cancel = gw::makeLabelledCancelButton(this, aspectTr("&Cancel"));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text, 0, wxEXPAND | wxALL, border);
    column->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizer(column);
    const int percent = gw::dpiPercent(this);
    SetSize(wxSize(300 * percent / 100, 300 * percent / 100));
    SetMinSize(GetBestSize());
    // Fit() shrinks the dialog to its controls, so the size is set again afterwards to the larger
    // of the fitted size and 300 scaled by the display: 450 at 150 percent.
    Fit();
    SetSize(wxSize(std::max(GetSize().x, 300 * percent / 100),
                   std::max(GetSize().y, 300 * percent / 100)));
    CentreOnParent();
}

// Keeps the order of the candidates. A checked row of a null candidate gives a null pointer, which
// addItemsInCurrentTab() passes over.
std::vector<vellora::MetaObject*> UserScalarDepsDialog::checkedObjects() const
{
    std::vector<vellora::MetaObject*> checked;
    for (std::size_t i = 0; i < candidates_.size(); ++i)
        if (list_->IsChecked(unsigned(i)))
            checked.push_back(candidates_[i]);
    return checked;
}

// ---- CalAspectDialog ----

CalAspectDialog* CalAspectDialog::create(wxWindow* parent, std::unique_ptr<ICalAspectHost> host)
{
    // The constructor dereferences the host and its ECU without further tests, so both are checked
    // here first. The caller gets null instead of a dialog when there is no calibration to choose
    // from.
    if (!host || !aspectImageOf(host->ecu()))
        return nullptr;
    return new CalAspectDialog(parent, std::move(host));
}

CalAspectDialog::CalAspectDialog(wxWindow* parent, std::unique_ptr<ICalAspectHost> host)
    : gw::Dialog(parent, aspectTr("Create Calibration Aspect"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      host_(std::move(host))
{
    vellora::Ecu* ecu = host_->ecu();
    // The creator is given the address of history_, the same history that Ctrl+Z and Ctrl+Y act
    // on. A load warning goes to the host as a list of one text.
    creator_ = std::make_unique<korr::CalAspectCreator>(
        *ecu, nullptr,
        [this](const String& text) { host_->reportLoadWarnings({text}); }, true, &history_);
    creator_->kindChanged.connect(this, [this](int kind) { selectKind(kind); });
    path_ = aspectPathFor(host_->calibrationPath());
    if (vellora::Calibration* image = aspectImageOf(ecu)) {
        calibration_ = image;
        // The calibration can go before the dialog does. The pointer is cleared first so that the
        // destructor does not try to disconnect from an object that is gone, and the dialog then
        // closes itself, having nothing left to show.
        image->destroyed.connect(this, [this](vellora::ICalibration*) {
            calibration_ = nullptr;
            Destroy();
        });
    }
    build();
}

CalAspectDialog::~CalAspectDialog()
{
    // Null once the calibration has announced its end.
    if (calibration_)
        calibration_->destroyed.disconnect(this);
    creator_->kindChanged.disconnect(this);
    // The grids are child windows, which the base class destroys after this class's members.
    // Without this step they would still point at models already deleted.
    detachModels();
}

void CalAspectDialog::build()
{
    const int border = gw::defaultBorder();
    const int percent = gw::dpiPercent(this);

    // The information panel.
    auto* info = new wxBoxSizer(wxHORIZONTAL);
    info->Add(new wxStaticBitmap(this, wxID_ANY, gw::loadIcon("info.png").bundle()), 0,
              wxALIGN_TOP | wxRIGHT, border);
    auto* infoText =
        new wxStaticText(this, wxID_ANY, wxString(aspectTr("Select items to store in the aspect file.")));
    infoText->Wrap(350 * percent / 100);
    info->Add(infoText, 1, wxALIGN_CENTER_VERTICAL);
    buttons_[kHelp] = new gw::Button(this, aspectTr("&Help"), 0, wxID_HELP);
    info->Add(buttons_[kHelp], 0, wxALIGN_TOP | wxLEFT, border);
    // The help's page of calibration aspects.
    buttons_[kHelp]->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { (void)korr::showContextHelp(korr::kCalibrationAspectsHelpTopic); });

    // The tab bar: one empty page per kind.
    tabBar_ = new gw::TabBar(this);
    tabBar_->setShowCloseButton(false);
    tabBar_->setShowGroupButton(false);
    tabBar_->setShowWindowListButton(false);
    const char* const captions[3] = {"Options", "Tables", "Maps"};
    const char* const icons[3] = {"option.png", "table-graph.png", "map-grid.png"};
    // One index selects kind, caption and icon, so tab i always stands for kAspectKinds[i].
    for (int i = 0; i < 3; ++i) {
        pages_[i] = new ObjectPage(this, kAspectKinds[i]);
        tabBar_->addTab(pages_[i], gw::ClientTabInfo(aspectTr(captions[i]), gw::loadIcon(icons[i])));
    }
    // The signal can also come from setSelection() in this class. The test against kind_ keeps
    // models that already show the right kind from being built again.
    tabBar_->windowSelected.connect(this, [this](wxWindow* window) {
        if (auto* page = dynamic_cast<ObjectPage*>(window); page && page->kind() != kind_)
            attachModels(page->kind());
    });

    // The two lists and the move buttons between them.
    using E = gw::GenericModelEditor;
    const unsigned gridOptions = E::kHeaderView | E::kSorted | E::kTypeAheadFind |
                                 E::kStretchLastColumn;
    auto* leftBox = new wxStaticBoxSizer(wxVERTICAL, this, wxString(aspectTr("Not Included")));
    leftBox->Add(left_.createControls(leftBox->GetStaticBox(), gridOptions), 1, wxEXPAND);
    auto* rightBox = new wxStaticBoxSizer(wxVERTICAL, this, wxString(aspectTr("Included In Aspect")));
    rightBox->Add(right_.createControls(rightBox->GetStaticBox(), gridOptions), 1, wxEXPAND);
    for (gw::GenericModelEditor* editor : {&left_, &right_})
        editor->grid()->setSelectionMode(4);
    const struct
    {
        int which;
        const char* label;
        const char* tip;
    } moves[] = {{kMoveAllRight, ">>", "Move All Right"},
                 {kMoveRight, ">", "Move Selected Right"},
                 {kMoveLeft, "<", "Move Selected Left"},
                 {kMoveAllLeft, "<<", "Move All Left"}};
    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->AddStretchSpacer(1);
    for (const auto& move : moves) {
        buttons_[move.which] = new gw::Button(this, String(move.label), wxBU_EXACTFIT);
        buttons_[move.which]->SetToolTip(wxString(aspectTr(move.tip)));
        middle->Add(buttons_[move.which], 0, wxEXPAND | wxBOTTOM, border);
    }
    middle->AddStretchSpacer(1);
    // The four buttons get one common size: the width of ">>" or 32 scaled pixels, whichever is
    // larger, so 64 at 200 percent unless the label needs more.
    const wxSize first = buttons_[kMoveAllRight]->GetBestSize();
    for (const auto& move : moves)
        buttons_[move.which]->SetMinSize(
            wxSize(std::max(first.x, 32 * percent / 100), first.y));
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(leftBox, 1, wxEXPAND);
    lists->Add(middle, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    lists->Add(rightBox, 1, wxEXPAND);

    // The bottom row.
    buttons_[kAddCurrentTab] = new gw::Button(this, aspectTr("Add items in current tab"));
    includeTab_ = new gw::CheckBox(this, aspectTr("Include current tab file in aspect"));
    buttons_[kLoadTemplate] = new gw::Button(this, aspectTr("&Load Aspect As Template..."));
    legacy_ = new gw::CheckBox(this, aspectTr("Save legacy format"));
    buttons_[kSave] = new gw::Button(this, aspectTr("&Save"));
    buttons_[kCancel] = new gw::Button(this, aspectTr("&Cancel"), 0, wxID_CANCEL);
    auto* tabRow = new wxBoxSizer(wxHORIZONTAL);
    tabRow->Add(buttons_[kAddCurrentTab], 0, wxRIGHT, border);
    tabRow->Add(includeTab_, 0, wxALIGN_CENTER_VERTICAL);
    auto* templateRow = new wxBoxSizer(wxHORIZONTAL);
    templateRow->Add(buttons_[kLoadTemplate], 0, wxRIGHT, border);
    templateRow->Add(legacy_, 0, wxALIGN_CENTER_VERTICAL);
    auto* answers = new wxBoxSizer(wxHORIZONTAL);
    answers->AddStretchSpacer(1);
    answers->Add(buttons_[kSave], 0, wxRIGHT, border);
    answers->Add(buttons_[kCancel], 0);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(info, 0, wxEXPAND | wxALL, border);
    column->Add(tabBar_, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(lists, 1, wxEXPAND | wxALL, border);
    column->Add(tabRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(templateRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(answers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    // Each part's context help.
    const auto& ids = korr::helpIdRegistry.CalAspectDialog;
    korr::AssignHelpId(*ids.helpButton, buttons_[kHelp]);
    korr::AssignHelpId(*ids.tabBar, tabBar_);
    korr::AssignHelpId(*ids.leftPanel, leftBox->GetStaticBox());
    korr::AssignHelpId(*ids.rightPanel, rightBox->GetStaticBox());
    korr::AssignHelpId(*ids.removeList, left_.grid());
    korr::AssignHelpId(*ids.keepList, right_.grid());
    korr::AssignHelpId(*ids.moveAllRight, buttons_[kMoveAllRight]);
    korr::AssignHelpId(*ids.moveSelecedRight, buttons_[kMoveRight]);
    korr::AssignHelpId(*ids.moveSelectedLeft, buttons_[kMoveLeft]);
    korr::AssignHelpId(*ids.moveAllLeft, buttons_[kMoveAllLeft]);
    korr::AssignHelpId(*ids.addItemsFromCurrentTabButton, buttons_[kAddCurrentTab]);
    korr::AssignHelpId(*ids.includeTabFileButton, includeTab_);
    korr::AssignHelpId(*ids.loadAspectAsTemplateButton, buttons_[kLoadTemplate]);
    korr::AssignHelpId(*ids.exportLegacyFormat, legacy_);
    korr::AssignHelpId(*ids.saveButton, buttons_[kSave]);
    korr::AssignHelpId(*ids.cancelButton, buttons_[kCancel]);

    // Gives the click of a button to a member function without arguments. The button must already
    // exist in buttons_, so the calls below come after all the controls are made.
    const auto bind = [this](int which, void (CalAspectDialog::*operation)()) {
        buttons_[which]->Bind(wxEVT_BUTTON, [this, operation](wxCommandEvent&) {
            (this->*operation)();
        });
    };
    bind(kMoveAllRight, &CalAspectDialog::moveAllRight);
    bind(kMoveRight, &CalAspectDialog::moveSelectedRight);
    bind(kMoveLeft, &CalAspectDialog::moveSelectedLeft);
    bind(kMoveAllLeft, &CalAspectDialog::moveAllLeft);
    bind(kAddCurrentTab, &CalAspectDialog::addItemsInCurrentTab);
    bind(kLoadTemplate, &CalAspectDialog::loadAspectAsTemplate);
    bind(kSave, &CalAspectDialog::save);
    buttons_[kCancel]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    // The flag names the list the drag starts from: false for the items not included, true for the
    // included ones.
    left_.grid()->dragStarted.connect(this, [this](gw::GridCellEvent&) { startDrag(false); });
    right_.grid()->dragStarted.connect(this, [this](gw::GridCellEvent&) { startDrag(true); });
    left_.grid()->doubleClicked.connect(this, [this](korr::ModelIndex) { moveSelectedRight(); });
    right_.grid()->doubleClicked.connect(this, [this](korr::ModelIndex) { moveSelectedLeft(); });

    // Undo and redo of the selection.
    wxAcceleratorEntry keys[2];
    // An accelerator arrives as a menu event carrying its id, even though the dialog has no menu,
    // hence the bindings to wxEVT_MENU below.
    keys[0].Set(wxACCEL_CTRL, 'Z', wxID_UNDO);
    keys[1].Set(wxACCEL_CTRL, 'Y', wxID_REDO);
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { history_.undo(); }, wxID_UNDO);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { history_.redo(); }, wxID_REDO);
    // The dialog is made with new, and Destroy() is what frees it. Cancel and a successful save
    // both call Close() and so end here.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });

    // The models come before the tab is selected: kind_ then already equals the kind of the first
    // page, and the windowSelected handler does not attach them a second time.
    attachModels(korr::CalAspectCreator::kOptions);
    tabBar_->setSelection(0);
    // 400 × 400 at least, and never less than the controls need.
    const wxSize best = GetBestSize();
    const wxSize size(std::max(best.x, 400 * percent / 100), std::max(best.y, 400 * percent / 100));
    // The user can shrink the dialog to what the controls need, even below the 400 scaled pixels
    // it opens with.
    SetMinSize(best);
    SetSize(size);
    Layout();
    Centre(wxBOTH);
}

gw::AbstractModelGrid* CalAspectDialog::notIncludedGrid() const
{
    return left_.grid();
}

gw::AbstractModelGrid* CalAspectDialog::includedGrid() const
{
    return right_.grid();
}

wxCheckBox* CalAspectDialog::includeTabBox() const
{
    return includeTab_;
}

wxCheckBox* CalAspectDialog::legacyBox() const
{
    return legacy_;
}

void CalAspectDialog::detachModels()
{
    left_.setModel(nullptr);
    right_.setModel(nullptr);
}

// Shows the two lists of a kind. The grids hold plain pointers, so the old models are detached
// before the assignments below destroy them. Freezing avoids drawing the empty state in between.
// It is also used with an unchanged kind, to fill the grids again after a template was loaded.
void CalAspectDialog::attachModels(int kind)
{
    Freeze();
    detachModels();
    kind_ = kind;
    notIncluded_ = std::make_unique<CalAspectModel>(*creator_, kind, false);
    included_ = std::make_unique<CalAspectModel>(*creator_, kind, true);
    left_.setModel(notIncluded_.get());
    right_.setModel(included_.get());
    Thaw();
}

// Called when the creator reports another kind. Selecting the tab may already attach the models
// through windowSelected, so kind_ is tested afterwards and the work is done once. If the tab was
// already in front, the last step does it.
void CalAspectDialog::selectKind(int kind)
{
    const int tab = aspectTabOfKind(kind);
    if (tab < 0)
        return;
    if (tabBar_->currentIndex() != tab)
        tabBar_->setSelection(tab);
    if (kind_ != kind)
        attachModels(kind);
}

void CalAspectDialog::addObject(vellora::MetaObject& object)
{
    creator_->addObject(object);
}

// Moves the selection of the list on the other side: to the right from the left grid, to the left
// from the right one. The buttons, the double clicks and the drops all come through here.
void CalAspectDialog::moveSelected(bool right)
{
    gw::AbstractModelGrid* grid = right ? left_.grid() : right_.grid();
    CalAspectModel* model = right ? notIncluded_.get() : included_.get();
    // Rows are turned into indexes before the command runs, because the move changes the list that
    // the rows refer to.
    const std::vector<int> indexes = model->indexesOf(grid->selectionIn(model));
    std::unique_ptr<korr::Command> command;
    bool empty = true;
    // The direction is a template argument, 1 for right and 0 for left, so the two commands are
    // different types. Each is asked whether it is empty while its own type is still known, before
    // it is stored as a plain Command.
    if (right) {
        auto move = std::make_unique<korr::CalAspectCreator::MoveCommand<1>>(*creator_, kind_,
                                                                             indexes);
        empty = move->isEmpty();
        command = std::move(move);
    } else {
        auto move = std::make_unique<korr::CalAspectCreator::MoveCommand<0>>(*creator_, kind_,
                                                                             indexes);
        empty = move->isEmpty();
        command = std::move(move);
    }
    // A command that would move nothing is dropped, so it does not reach the creator.
    if (!empty)
        creator_->execute(std::move(command));
    grid->refresh();
}

void CalAspectDialog::startDrag(bool included)
{
    const wxMouseState mouse = wxGetMouseState();
    // The button is read from the current mouse state: 3 for right, 2 for middle, and 1 in every
    // other case, even if none is down any more.
    const int button = mouse.RightIsDown() ? 3 : mouse.MiddleIsDown() ? 2 : 1;
    gw::DragEventHandler::instance().beginDrag(this, button, wxGetMousePosition(),
                                               &dragSource(included));
}

// Gives the list on the side opposite to the source when the pointer is over it, otherwise null.
// Drags from other kinds of sources and a null info give null too. The position is compared with a
// screen rectangle, so it has to be in screen coordinates.
gw::AbstractModelGrid* CalAspectDialog::dropTarget(const gw::DragInfo* info) const
{
    auto* source = info ? dynamic_cast<CalAspectDragSource*>(info->source) : nullptr;
    if (!source)
        return nullptr;
    gw::AbstractModelGrid* other = source->included() ? left_.grid() : right_.grid();
    return other && other->GetScreenRect().Contains(info->position) ? other : nullptr;
}

void CalAspectDialog::onDragMove(const gw::DragInfo* info)
{
    wxSetCursor(wxCursor(dropTarget(info) ? wxCURSOR_RIGHT_ARROW : wxCURSOR_NO_ENTRY));
}

bool CalAspectDialog::onDragEnd(bool cancelled, const gw::DragInfo* info)
{
    gw::AbstractModelGrid* target = cancelled ? nullptr : dropTarget(info);
    if (!target)
        return false;
    // The target tells the direction: a drop on the right grid moves right. What moves is the
    // current selection of the source grid, not something carried by the drag info.
    moveSelected(target == right_.grid());
    return true;
}

void CalAspectDialog::onDragFinished(bool, const gw::DragInfo*)
{
    // onDragMove() sets the cursor for the whole application, so it is put back however the drag
    // ended.
    wxSetCursor(wxCursor(wxCURSOR_ARROW));
}

void CalAspectDialog::moveSelectedRight()
{
    moveSelected(true);
}

void CalAspectDialog::moveSelectedLeft()
{
    moveSelected(false);
}

// The command is given only the current kind, the one of the tab in front.
void CalAspectDialog::moveAllRight()
{
    creator_->execute(std::make_unique<korr::CalAspectCreator::MoveAllCommand<1>>(*creator_, kind_));
}

void CalAspectDialog::moveAllLeft()
{
    creator_->execute(std::make_unique<korr::CalAspectCreator::MoveAllCommand<0>>(*creator_, kind_));
}

// Adds the objects of the host's current page together with what they depend on. Objects that
// influence scaling are returned separately and added only if the user agrees, since they affect
// more than the page.
void CalAspectDialog::addItemsInCurrentTab()
{
    std::vector<vellora::MetaObject*> objects;
    {
        std::set<vellora::MetaObject*> seen;
        // A page may show an object more than once. The set filters out repetitions while the
        // vector keeps the order of first appearance.
        for (vellora::MetaObject* object : host_->currentPageObjects())
            if (object && seen.insert(object).second)
                objects.push_back(object);
    }
    std::vector<vellora::MetaObject*> scaling;
    std::vector<vellora::MetaObject*> collected =
        korr::CalAspectCreator::collectWithDependencies(objects, scaling);
    if (!scaling.empty()) {
        UserScalarDepsDialog question(this, scaling);
        const int answer =
            gw::runModalLoop(question, [&question] { return question.ShowModal(); });
        // Cancelling the question leaves out only the scaling objects; the items of the tab and
        // their dependencies are still added.
        if (answer == wxID_OK)
            for (vellora::MetaObject* object : question.checkedObjects())
                collected.push_back(object);
    }
    // A second filter is needed because the checked scaling objects were appended after collecting
    // and may repeat what is already there.
    std::set<vellora::MetaObject*> seen;
    // The macro groups the additions, so a single undo takes back the whole tab instead of one
    // item.
    history_.beginMacro(aspectTr("Add current tab items"));
    for (vellora::MetaObject* object : collected)
        if (object && seen.insert(object).second && object->asVdfItem())
            creator_->addObject(*object);
    history_.endMacro();
}

String CalAspectDialog::translatedError(const String& text) const
{
    String message = aspectTr("An error occurred:\n%s");
    // The error text is inserted by replacement and not through a format call, so percent signs in
    // it stay as they are.
    message.Replace("%s", wxString(text));
    return message;
}

// Returns false for an empty path and for a korr::Exception, which is shown to the user; otherwise
// it returns the creator's own answer.
bool CalAspectDialog::loadTemplateFile(const String& path)
{
    if (path.empty())
        return false;
    // The grids are without models while the creator rebuilds its lists. Both ways out attach them
    // again, and on an error this happens before the message box, so the lists are filled behind
    // it.
    detachModels();
    bool loaded = false;
    try {
        loaded = creator_->loadTemplate(path);
    } catch (const korr::Exception& e) {
        attachModels(kind_);
        gw::AppMessageBox(translatedError(String(e.message())), wxOK | wxICON_ERROR, this);
        return false;
    }
    attachModels(kind_);
    return loaded;
}

void CalAspectDialog::loadAspectAsTemplate()
{
    korr::UserSettings& settings = host_->userSettings();
    const String base = settings.aspectsFolder();
    CalBrowser browser(this, aspectTr("Choose a template to open"), CalBrowser::Aspect | CalBrowser::AspectX,
                       false, base, &settings);
    if (browser.ShowModal() != wxID_OK)
        return;
    // Done before loading, so the chosen folder is remembered even if the file turns out to be
    // unreadable.
    rememberBaseAspectFolder(settings, browser.folder());
    (void)loadTemplateFile(browser.path());
}

void CalAspectDialog::save()
{
    korr::UserSettings& settings = host_->userSettings();
    const bool legacy = legacy_->GetValue();
    String initial = path_.empty() ? settings.aspectsFolder() : path_;
    // Changes only the name proposed in the browser, from "stock.aspectx" to "stock.aspect"; path_
    // stays as it is until a file is chosen. With an empty path_ the proposal is a folder, which
    // must not be given an extension.
    if (legacy && !path_.empty()) {
        std::filesystem::path file(path_.toUtf8());
        file.replace_extension(".aspect");
        initial = String::fromUtf8(file.string());
    }
    CalBrowser browser(this, aspectTr("Choose a file to save calibration aspect as."),
                       legacy ? CalBrowser::Aspect : CalBrowser::AspectX, true, initial, &settings);
    if (browser.ShowModal() != wxID_OK)
        return;
    rememberBaseAspectFolder(settings, browser.folder());
    (void)saveTo(browser.path(), browser.notes());
}

bool CalAspectDialog::saveTo(const String& path, const String& notes)
{
    if (path.empty())
        return false;
    // Kept before anything is written, so after a failed save the browser proposes the same file
    // again.
    path_ = path;
    try {
        std::unique_ptr<vellora::CalibrationAspect> aspect = creator_->buildAspect();
        // Thrown into the handler below, so a missing calibration is reported in the same way as a
        // failed write.
        if (!aspect)
            throw korr::Exception(aspectTr("No calibration"));
        // Layout and notes have to be set before save(), which writes the file.
        if (includeTab_->GetValue())
            aspect->setLayout(host_->layoutToString());
        aspect->setNotes(notes);
        aspect->save(path);
    } catch (const korr::Exception& e) {
        gw::AppMessageBox(translatedError(String(e.message())), wxOK | wxICON_ERROR, this);
        // The dialog stays open with its lists intact, so the user can try another file.
        return false;
    }
    // Reached only after the file was written. Close() leads to Destroy(), so a caller that gets
    // true should not go on using the dialog.
    Close();
    return true;
}

} // namespace txcore
