#include "app/dashboard/controls/SensorTableEditorPanel.h"

#include "core/foundation/base/GuardedObject.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/TextEdit.h"
#include "gui/windows/AppMessageBox.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace lumo {

using korr::String;
using vellora::FunctionTable;
namespace gw = korr::gui::wx;

FunctionTableEntryTraits::FunctionTableEntryTraits(IFunctionTableEditor* tableEditor)
    : editor(tableEditor)
{
    for (int column = 0; column < 2; ++column) {
        const bool input = column == 0;
        Field& field = addField(korr::translate(input ? "Input" : "Output"));
        field.displayTextFunction = [input](const FunctionTable::Entry& entry) {
            return (input ? entry.raw : entry.real).toString();
        };
        field.editorFunction = [this,
                                input](const FunctionTable::Entry& entry,
                                       const korr::FieldTraitsEditorParams& params) -> wxWindow* {
            IFunctionTableEditor* target = editor;
            if (!target)
                return nullptr;
            auto* edit = new gw::TextEdit(params.parent, String(), wxBORDER_NONE | wxTE_CENTRE);
            const int row = params.index.row();
            const int rows = params.model ? params.model->rowCount() : 0;
            if (params.forAppendRow || row >= rows) {
                edit->setText(String());
            } else {
                edit->setText((input ? entry.raw : entry.real).toString());
                edit->SelectAll();
            }
            // An editor that is also a guarded object may be gone by the
            // time the edit commits.
            korr::GuardedPtr<korr::GuardedObject> guard(dynamic_cast<korr::GuardedObject*>(target));
            const bool guarded = guard.get() != nullptr;
            edit->editingFinished.connect(edit, [=](const String& text) {
                if (guarded && !guard)
                    return;
                if (input)
                    target->setInput(row, text);
                else
                    target->setOutput(row, text);
                if (guarded && !guard)
                    return;
                target->finishEdit();
            });
            return edit;
        };
    }
}

FunctionTableGridModel::FunctionTableGridModel(IFunctionTableEditor* editor)
{
    traits().editor = editor;
    // The row after the last appends.
    setPrototype({vellora::Var::ofUInt32(0), vellora::Var::ofDouble(0.0)});
}

void FunctionTableGridModel::setEntries(const std::vector<FunctionTable::Entry>& entries)
{
    items().assign(entries.begin(), entries.end());
    emitReset();
}

} // namespace lumo

namespace txcore {

using korr::String;
using vellora::FunctionTable;
using vellora::Var;
namespace gw = korr::gui::wx;

namespace {

enum MenuId
{
    kInsert = 6000,
    kDelete = 6001,
    kCopy = 6005,
    kPaste = 6006,
};

constexpr int kCopyCommand = 5032;
constexpr int kPasteCommand = 5033;

} // namespace

SensorTableEditorPanel::SensorTableEditorPanel(wxWindow* parent)
    : Panel(parent, "SensorTableEditorPanel", wxTAB_TRAVERSAL), model_(this)
{
    table_ = std::make_shared<FunctionTable>();
    table_->setInterpolates(true);
    table_->append(Var::ofDouble(0.0), Var::ofDouble(0.0));
    table_->append(Var::ofDouble(100.0), Var::ofDouble(100.0));
    model_.setEntries(table_->entries());

    grid_ = new gw::ModelGridAuto(this, wxVSCROLL | wxBORDER_THEME, &model_);
    grid_->setEditorFactory(&model_);
    gw::attachHeaderView(grid_);
    const int cell = gw::scaleByDpi(this, 48, 48).x;
    const int width = std::max(cell, GetTextExtent("999999").x);
    grid_->SetMinSize(wxSize(3 * width, 4 * GetCharHeight()));

    insert_ = new gw::Button(this, gw::loadIconOrNone("plus.png"), korr::translate("Insert"));
    delete_ = new gw::Button(this, gw::loadIconOrNone("delete.png"), korr::translate("Delete"));
    insert_->clicked.connect(this, [this] { insertRowAt(grid_->currentRow()); });
    delete_->clicked.connect(this, [this] { removeRowAt(grid_->currentRow()); });
    grid_->contextMenuRequestedAt.connect(
        this, [this](korr::ModelIndex, wxPoint point) { showContextMenu(point); });
    grid_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && grid_->editor()) {
            grid_->closeEditor(korr::CloseEditorAction::Cancel);
            return;
        }
        event.Skip();
    });

    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'C', kCopyCommand},
                                 {wxACCEL_CTRL, 'V', kPasteCommand}};
    SetAcceleratorTable(wxAcceleratorTable(2, keys));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { copyToClipboard(); }, kCopyCommand);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { pasteFromClipboard(); }, kPasteCommand);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(insert_, 0, wxRIGHT, gw::defaultBorder());
    buttons->Add(delete_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid_, 1, wxEXPAND);
    column->Add(buttons, 0, wxTOP, gw::defaultBorder());
    SetSizer(column);
}

SensorTableEditorPanel::~SensorTableEditorPanel()
{
    if (grid_)
        grid_->detachModel();
}

std::shared_ptr<FunctionTable> SensorTableEditorPanel::table()
{
    if (modified_) {
        const bool interpolates = table_->interpolates();
        table_->clear();
        table_->setInterpolates(interpolates);
        for (const FunctionTable::Entry& entry : model_.items())
            table_->append(entry.raw, entry.real);
        table_->sort();
        table_->recomputeExtremes();
        modified_ = false;
    }
    return table_;
}

void SensorTableEditorPanel::setTable(const FunctionTable& table)
{
    *table_ = table;
    modified_ = false;
    model_.setEntries(table_->entries());
}

void SensorTableEditorPanel::rowsChanged()
{
    modified_ = true;
    model_.emitReset();
    edited.emit(0, std::max(0, model_.count() - 1));
}

void SensorTableEditorPanel::finishEdit()
{
    // Ended from the main loop: the editor that calls this is still on the
    // stack.
    korr::GuardedPtr<gw::Panel> self(this);
    CallAfter([self] {
        if (auto* panel = dynamic_cast<SensorTableEditorPanel*>(self.get()))
            panel->grid_->closeEditor(korr::CloseEditorAction::Accept);
    });
}

void SensorTableEditorPanel::setInput(int row, const String& text)
{
    const Var value = Var::fromString(text);
    if (row >= 0 && row < model_.count())
        model_.items()[std::size_t(row)].raw = value;
    else if (row == model_.count())
        model_.items().push_back({value, Var::ofDouble(0.0)});
    rowsChanged();
}

void SensorTableEditorPanel::setOutput(int row, const String& text)
{
    const Var value = Var::fromString(text).convertedTo(vellora::VarType::Double);
    if (row >= 0 && row < model_.count())
        model_.items()[std::size_t(row)].real = value;
    else if (row == model_.count())
        model_.items().push_back({Var::ofInt32(0), value});
    rowsChanged();
}

void SensorTableEditorPanel::insertRowAt(int row)
{
    const FunctionTable::Entry entry{Var::ofUInt32(0), Var::ofDouble(0.0)};
    if (row >= 0 && row < model_.count())
        model_.items().insert(model_.items().begin() + row, entry);
    else
        model_.items().push_back(entry);
    rowsChanged();
}

void SensorTableEditorPanel::removeRowAt(int row)
{
    if (row < 0 || row >= model_.count())
        return;
    model_.items().erase(model_.items().begin() + row);
    rowsChanged();
}

void SensorTableEditorPanel::copyToClipboard()
{
    if (!wxTheClipboard->Open())
        return;
    const std::string text = lumo::functionTableText(*table());
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())));
    wxTheClipboard->Close();
}

bool SensorTableEditorPanel::pasteText(const std::string& text)
{
    constexpr int kHeaderLines = 5;
    const FunctionTable pasted = lumo::parseFunctionTableText(
        text.size() > kMaxPasteBytes ? std::string_view(text).substr(0, kMaxPasteBytes)
                                     : std::string_view(text),
        kHeaderLines, true);
    if (pasted.empty()) {
        gw::showError(korr::translate("The clipboard does not appear to have compatible data"),
                      wxOK, this);
        return false;
    }
    model_.setEntries(pasted.entries());
    rowsChanged();
    return true;
}

void SensorTableEditorPanel::pasteFromClipboard()
{
    if (!wxTheClipboard->Open())
        return;
    std::string text;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText().utf8_string();
    }
    wxTheClipboard->Close();
    pasteText(text);
}

void SensorTableEditorPanel::showContextMenu(const wxPoint& point)
{
    grid_->closeEditor(korr::CloseEditorAction::Accept);
    korr::ModelIndex index;
    const bool onRow = grid_->cellAtClientPoint(index, point.x, point.y) && index.isValid() &&
                       index.row() < model_.count();
    const int row = onRow ? index.row() : -1;
    wxMenu menu;
    menu.Append(kInsert, wxString(korr::translate("Insert")));
    menu.Append(kDelete, wxString(korr::translate("Delete")));
    menu.Enable(kDelete, onRow);
    menu.AppendSeparator();
    menu.Append(kCopy, wxString(korr::translate("Copy (excel friendly)\tCtrl+C")));
    menu.Append(kPaste, wxString(korr::translate("Paste\tCtrl+V")));
    const int chosen = contextMenuRunner ? contextMenuRunner(menu)
                                         : grid_->GetPopupMenuSelectionFromUser(menu, point);
    switch (chosen) {
    case kInsert:
        insertRowAt(row);
        break;
    case kDelete:
        removeRowAt(row);
        break;
    case kCopy:
        copyToClipboard();
        break;
    case kPaste:
        pasteFromClipboard();
        break;
    default:
        break;
    }
    model_.emitReset();
}

} // namespace txcore
