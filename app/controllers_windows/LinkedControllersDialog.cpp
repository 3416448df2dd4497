/*
 * Shows the controller manager's linked targets as rows of a list and turns edits on that list
 * into calls on the manager. Row i stands for element i of linkedTargets(); the dialog keeps no
 * copy, so its methods fetch the targets anew. Link changes come back through two signals that
 * queue refresh(). Geometry and column widths are read from the user settings in the constructor
 * and written in the destructor, both only while the main frame exists. One static guarded pointer
 * names the open dialog, which openLinkedControllersDialog() reuses.
 */
#include "app/controllers_windows/LinkedControllersDialog.h"

#include "app/calmodel/ModelManager.h"
#include "app/calmodel/ModifierParameterModel.h"
#include "app/controllers/ControllerManager.h"
#include "app/frame/AppMainFrame.h"
#include "app/object_select/VdfObjectSelectDialog.h"
#include "app/session/Session.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/EcuObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>
#include <set>

namespace txcore {

namespace {

// The open dialog, if any.
korr::GuardedPtr<LinkedControllersDialog>& openInstance()
{
    static korr::GuardedPtr<LinkedControllersDialog> dialog;
    return dialog;
}

constexpr const char* kGeometryKey = "LinkedControllersDialog/geometry";
constexpr const char* kGridKey = "LinkedControllersDialog/grid";

// Scales the number 100, so the result is the window's scale in percent: 150 where 100 units
// become 150 pixels. The lower bound of 1 keeps the divisions in listColumnLayoutText() from
// dividing by zero.
int dpiPercentOf(const wxWindow& window)
{
    return std::max(1, korr::gui::wx::scaleByDpiValue(&window, 100));
}

} // namespace

// Records each width twice, in pixels and divided by the scale: 195 pixels at 150 percent are
// stored as 195 and 130. The second form lets the layout be carried to a screen of another scale.
korr::String listColumnLayoutText(wxListCtrl& list)
{
    const int scale = dpiPercentOf(list);
    korr::gui::wx::GridColumnWidthRecord record;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        const int width = list.GetColumnWidth(column);
        record.total += width;
        record.widths.push_back(width);
        record.widthsDp.push_back(width * 100.0 / scale);
    }
    record.totalDp = record.total * 100.0 / scale;
    try {
        korr::ArchiveXml archive(korr::ArchiveWrite);
        {
            // The inner block destroys cols before writeToString() runs, so the text is taken with
            // the element finished.
            korr::ArchiveElement cols(L"cols", archive);
            korr::gui::wx::transferWidthRecord(archive, record);
        }
        korr::String text;
        archive.writeToString(text, false);
        return text;
    } catch (const std::exception&) {
        // A failed write gives the empty text, which applyListColumnLayout() treats as no layout.
        return korr::String();
    }
}

// The whole record is read before the first column is touched, so a text that fails halfway
// changes nothing.
void applyListColumnLayout(wxListCtrl& list, const korr::String& text)
{
    if (text.empty())
        return;
    korr::gui::wx::GridColumnWidthRecord record;
    try {
        korr::ArchiveXml archive(korr::ArchiveRead);
        archive.readFromString(text);
        korr::ArchiveElement cols(L"cols", archive);
        if (!cols)
            return;
        korr::gui::wx::transferWidthRecord(archive, record);
    } catch (const std::exception&) {
        return;
    }
    const std::vector<int> widths = korr::gui::wx::pixelWidths(record, dpiPercentOf(list));
    // Record and list may differ in length: three widths on a list of two columns set two, and one
    // width on the same list leaves the second column as it was. Negative entries are skipped,
    // since SetColumnWidth() takes -1 and -2 as autosize requests, not as widths.
    const int columns = std::min(int(widths.size()), list.GetColumnCount());
    for (int column = 0; column < columns; ++column)
        if (widths[std::size_t(column)] >= 0)
            list.SetColumnWidth(column, widths[std::size_t(column)]);
}

LinkedControllersDialog::LinkedControllersDialog(wxWindow* parent, ControllerManager& manager)
    : Dialog(parent, korr::translate(korr::String("Linked Controllers")),
             wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, wxID_ANY, "LinkedControllersDialog"),
      manager_(manager)
{
    // Registered here rather than in openLinkedControllersDialog(), so a dialog constructed
    // directly is found as well.
    openInstance() = this;
    destroyOnClose = true;
    const int gap = korr::gui::wx::scaleByDpiValue(this, 5);
    auto* content = new wxBoxSizer(wxVERTICAL);
    grid_ = new wxListView(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    korr::assignHelpId("LinkedControllersDialog/grid", grid_);
    // The themed window and window-text colours (the toolkit's list takes
    // the desktop's, under which the dark theme's text does not show), the
    // header's text in the same colour.
    grid_->SetBackgroundColour(korr::gui::wx::systemColour(5));
    grid_->SetForegroundColour(korr::gui::wx::systemColour(8));
    grid_->SetHeaderAttr(wxItemAttr(korr::gui::wx::systemColour(8), wxNullColour, wxNullFont));
    // refresh() fills the cells from this same column table, so a column's index means the same in
    // both places.
    const auto& columns = LinkedControllersModelTraits::columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        grid_->AppendColumn(korr::translate(columns[i].title), wxLIST_FORMAT_LEFT,
                            korr::gui::wx::scaleByDpiValue(this, 130));
    content->Add(grid_, 1, wxEXPAND | wxALL, gap);

    auto* editRow = new wxBoxSizer(wxHORIZONTAL);
    add_ = new wxButton(this, wxID_ANY, "+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    remove_ = new wxButton(this, wxID_ANY, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    add_->SetMinSize(wxSize(korr::gui::wx::scaleByDpiValue(this, 30), -1));
    remove_->SetMinSize(wxSize(korr::gui::wx::scaleByDpiValue(this, 30), -1));
    editRow->Add(add_, 0, wxRIGHT, gap);
    editRow->Add(remove_, 0);
    editRow->AddStretchSpacer(1);
    clearAll_ = new wxButton(this, wxID_ANY, korr::translate(korr::String("Clear All")));
    korr::assignHelpId("LinkedControllersDialog/clearAll", clearAll_);
    auto* close = new wxButton(this, wxID_CANCEL, korr::translate(korr::String("Close")));
    korr::assignHelpId("LinkedControllersDialog/close", close);
    editRow->Add(clearAll_, 0, wxRIGHT, gap);
    editRow->Add(close, 0);
    content->Add(editRow, 0, wxEXPAND | wxALL, gap);
    SetSizer(content);
    SetSize(korr::gui::wx::scaleByDpi(this, 300, 400));
    CentreOnParent();
    // Runs after the default size and position, which the saved geometry then overrides. The
    // widths need the columns appended above, because applyListColumnLayout() stops at the list's
    // column count.
    if (AppMainFrame* frame = AppMainFrame::instance()) {
        korr::gui::wx::restoreGeometry(*this, frame->userSettings(), korr::String(kGeometryKey));
        applyListColumnLayout(
            *grid_, frame->userSettings().value(korr::String(kGridKey), korr::String()).toString());
    }

    add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { addLink(); });
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { removeSelected(); });
    clearAll_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clearAll(); });
    grid_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) {
        // The index is checked because the links can change before the queued refresh() has
        // removed the row that was activated.
        const auto& rows = manager_.linkedTargets();
        if (event.GetIndex() >= 0 && std::size_t(event.GetIndex()) < rows.size())
            manager_.showLinkDialog(rows[std::size_t(event.GetIndex())], this);
    });
    // The rows follow the links once the change is over.
    const auto later = [this] { CallAfter([this] { refresh(); }); };
    // CallAfter() puts refresh() off until control is back in the event loop. Several signals in
    // one change queue several refreshes, which is harmless since each rebuilds from the current
    // links. Those still pending when the dialog is destroyed are dropped by wxEvtHandler.
    changed_ = manager_.linkAdded.connect(later);
    removed_ = manager_.linkRemoved.connect(later);
    refresh();
}

// The grid can still be read here, because wxWidgets destroys child windows in the base class
// destructor, after this body.
LinkedControllersDialog::~LinkedControllersDialog()
{
    if (AppMainFrame* frame = AppMainFrame::instance()) {
        korr::gui::wx::saveGeometry(*this, frame->userSettings(), korr::String(kGeometryKey));
        frame->userSettings().setValue(korr::String(kGridKey), listColumnLayoutText(*grid_));
    }
    changed_.disconnect();
    removed_.disconnect();
    // The comparison keeps the entry of a dialog constructed later, which has replaced this one in
    // the pointer.
    if (openInstance().get() == this)
        openInstance() = nullptr;
}

void LinkedControllersDialog::setSession(Session* session)
{
    session_ = session;
}

// Brings the list in line by changing it in place instead of emptying it. With five rows and three
// targets, rows 4 and 3 are deleted and rows 0 to 2 rewritten. Selection therefore stays with the
// row number, not with the target.
void LinkedControllersDialog::refresh()
{
    const auto& rows = manager_.linkedTargets();
    const auto& columns = LinkedControllersModelTraits::columns();
    grid_->Freeze();
    while (std::size_t(grid_->GetItemCount()) > rows.size())
        grid_->DeleteItem(grid_->GetItemCount() - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are filled in ascending order, so a missing row i is always the one just past the
        // end.
        if (i >= std::size_t(grid_->GetItemCount()))
            grid_->InsertItem(long(i), wxString());
        for (std::size_t c = 0; c < columns.size(); ++c)
            grid_->SetItem(long(i), int(c), columns[c].text(rows[i]));
    }
    grid_->Thaw();
}

void LinkedControllersDialog::selectTarget(const ControllerTarget& target)
{
    // A queued refresh may not have run yet; without this call the index found below could name an
    // absent or outdated row. A target that is not linked leaves the selection alone.
    refresh();
    const auto& rows = manager_.linkedTargets();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == target) {
            grid_->Select(long(i));
            grid_->Focus(long(i));
            return;
        }
    }
}

// Lets the user pick one object and hands it to the link dialog. No link is made here: the new row
// appears through linkAdded once the manager reports it. Without a session, definition or model
// manager nothing happens.
void LinkedControllersDialog::addLink()
{
    Session* session = session_.get();
    vellora::Vdf* definition = session ? session->vdf() : nullptr;
    korr::ModelManager* models = session ? session->modelManager() : nullptr;
    if (!definition || !models)
        return;
    const std::vector<korr::AbstractMetaObjectListModel*> lists = models->adjustableObjectLists();
    auto* picker = new korr::VdfObjectSelectDialog(
        this, korr::translate(korr::String("Link Object to Controller...")), definition);
    picker->setLists(lists);
    picker->setMultipleSelection(false);
    // The choice is read before the picker is destroyed. Cancelling gives null, which ends the
    // method without a link dialog.
    vellora::MetaObject* chosen = picker->run() == wxID_OK ? picker->selectedObject() : nullptr;
    picker->Destroy();
    if (vellora::EcuObject* object = chosen ? chosen->asEcuObject() : nullptr) {
        ControllerTarget target;
        target.assign(object);
        if (!target.name.empty())
            manager_.showLinkDialog(target, this);
    }
}

void LinkedControllersDialog::removeSelected()
{
    const auto& rows = manager_.linkedTargets();
    // The targets are copied out before the first unlink, because unlinking changes the list the
    // row numbers refer to: with rows 1 and 3 selected, removing 1 would move the other target to
    // row 2.
    std::set<ControllerTarget> targets;
    for (long row = grid_->GetFirstSelected(); row != -1; row = grid_->GetNextSelected(row))
        if (std::size_t(row) < rows.size())
            targets.insert(rows[std::size_t(row)]);
    for (const ControllerTarget& target : targets)
        manager_.unlinkTarget(target);
    refresh();
}

void LinkedControllersDialog::clearAll()
{
    const int answer = korr::gui::wx::AppWarningMessageBox(
        korr::translate(korr::String("This will clear all controller assignments.\n\nContinue?")),
        wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this);
    if (answer != wxID_YES)
        return;
    manager_.clearAllLinks();
    // Called directly so that the list is current on return, without waiting for a queued refresh.
    refresh();
}

// The parent and the manager's session are used only when a dialog is created; one already open
// keeps those it has.
LinkedControllersDialog* openLinkedControllersDialog(wxWindow* parent, ControllerManager& manager,
                                                     const ControllerTarget& target)
{
    LinkedControllersDialog* dialog = openInstance().get();
    if (!dialog) {
        dialog = new LinkedControllersDialog(parent, manager);
        dialog->setSession(manager.session());
    }
    dialog->Show();
    dialog->Raise();
    if (dialog->IsIconized())
        dialog->Iconize(false);
    dialog->selectTarget(target);
    return dialog;
}

LinkedControllersDialog* openLinkedControllersDialogInstance()
{
    return openInstance().get();
}

} // namespace txcore
