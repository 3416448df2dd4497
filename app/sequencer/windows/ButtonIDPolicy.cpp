#include "app/sequencer/windows/ButtonIDPolicy.h"

#include "core/models/model/StandardItemModel.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/StandardItemGrid.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ButtonEdit.h"
#include "gui/widgets/TextEdit.h"

#include <string>

#include <wx/sizer.h>
#include <wx/stockitem.h>
#include <wx/valnum.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

constexpr int kIdRole = 18;

} // namespace

const std::vector<int>& stockButtonIds()
{
    static const std::vector<int> ids = {
        wxID_OK, wxID_CANCEL, wxID_APPLY, wxID_YES, wxID_NO, wxID_FORWARD, wxID_BACKWARD, wxID_ADD,
        wxID_REMOVE, wxID_ABOUT, wxID_BOLD, wxID_BOTTOM, wxID_CDROM, wxID_CLEAR, wxID_CLOSE,
        wxID_CONVERT, wxID_COPY, wxID_CUT, wxID_DELETE, wxID_DOWN, wxID_EDIT, wxID_EXECUTE,
        wxID_EXIT, wxID_FILE, wxID_FIND, wxID_FIRST, wxID_FLOPPY, wxID_HARDDISK, wxID_HELP,
        wxID_HOME, wxID_INDENT, wxID_INDEX, wxID_INFO, wxID_ITALIC, wxID_JUMP_TO,
        wxID_JUSTIFY_CENTER, wxID_JUSTIFY_FILL, wxID_JUSTIFY_LEFT, wxID_JUSTIFY_RIGHT, wxID_LAST,
        wxID_NETWORK, wxID_NEW, wxID_OPEN, wxID_PASTE, wxID_PREFERENCES, wxID_PREVIEW, wxID_PRINT,
        wxID_PROPERTIES, wxID_REDO, wxID_REFRESH, wxID_REPLACE, wxID_REVERT_TO_SAVED, wxID_SAVE,
        wxID_SAVEAS, wxID_SELECTALL, wxID_SELECT_COLOR, wxID_SELECT_FONT, wxID_SORT_ASCENDING,
        wxID_SORT_DESCENDING, wxID_SPELL_CHECK, wxID_STOP, wxID_STRIKETHROUGH, wxID_TOP,
        wxID_UNDELETE, wxID_UNDERLINE, wxID_UNDO, wxID_UNINDENT, wxID_UP, wxID_ZOOM_100,
        wxID_ZOOM_FIT, wxID_ZOOM_IN, wxID_ZOOM_OUT,
    };
    return ids;
}

String buttonIdText(int id)
{
    const String number = String(std::to_wstring(id));
    if (!wxIsStockID(id))
        return number;
    return number + String(" - ") + String(wxGetStockLabel(id, wxSTOCK_NOFLAGS));
}

bool ButtonIDPolicy::fromText(const String& text, int& out)
{
    // The text form itself reads back: the number before " - ".
    String number = text.trimmed();
    const int dash = number.Find(" - ");
    if (dash != wxNOT_FOUND)
        number = String(number.Left(std::size_t(dash))).trimmed();
    bool ok = false;
    const std::int32_t value = number.toInt(&ok, -1);
    if (ok)
        out = value;
    return ok;
}

bool ButtonIDPolicy::fromVariant(const korr::Variant& v, int& out)
{
    bool ok = false;
    const int value = v.toInt(&ok);
    if (ok)
        out = value;
    return ok;
}

gw::ButtonEdit* ButtonIDPolicy::createEdit(wxWindow* parent)
{
    auto* edit = new gw::ButtonEdit(parent, String(), String("..."), wxBORDER_NONE);
    // Signed decimal numbers only.
    edit->textEdit()->SetValidator(wxIntegerValidator<int>());
    return edit;
}

void ButtonIDPolicy::connectEdit(gw::ButtonEdit* edit, std::function<void(const String&)> typed,
                                 std::function<int()> current, std::function<void(int)> chosen)
{
    edit->textEdit()->editingFinished.connect(edit, std::move(typed));
    edit->button()->clicked.connect(edit, [edit, current, chosen] {
        ButtonIDDialog dialog(edit, current());
        const int answer = dialog.ShowModal();
        if (answer == wxID_CANCEL)
            return;
        const int id = dialog.selectedId();
        edit->setValue(String(std::to_wstring(id)));
        chosen(id);
    });
}

void ButtonIDPolicy::showNumber(gw::ButtonEdit& edit, std::optional<int> id)
{
    edit.setValue(id ? String(std::to_wstring(*id)) : String());
}

wxWindow* ButtonIDPolicy::windowOf(gw::ButtonEdit* edit)
{
    return edit;
}

ButtonIDDialog::ButtonIDDialog(wxWindow* parent, int current)
    : gw::Dialog(parent, korr::translate("Select ID"),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    grid_ = new gw::StandardItemGrid(this);
    grid_->itemModel().setColumnTitles({korr::translate("ID")});
    int selected = -1;
    int row = 0;
    for (int id : stockButtonIds()) {
        auto item = korr::makeRC<korr::StandardModelItem>(buttonIdText(id), 7);
        item->setData(kIdRole, korr::Variant(id));
        grid_->addItem(item);
        if (id == current)
            selected = row;
        ++row;
    }
    gw::Button* ok = gw::makeOkButton(this);
    gw::Button* cancel = gw::makeCancelButton(this);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 5);
    buttons->Add(cancel, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid_, 1, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(top);
    SetSize(gw::scaleByDpiValue(this, 320), gw::scaleByDpiValue(this, 480));
    const auto acceptRow = [this](korr::ModelIndex) {
        if (!grid_->rootSelection().isEmpty())
            endModal(okId);
    };
    grid_->doubleClicked.connect(this, acceptRow);
    grid_->activated.connect(this, acceptRow);
    if (selected >= 0) {
        grid_->selectRow(selected);
        grid_->scrollToIndex(grid_->itemModel().index(selected, 0));
    }
    CentreOnParent();
}

int ButtonIDDialog::selectedId()
{
    const korr::ModelSelection& selection = grid_->rootSelection();
    if (selection.isEmpty())
        return -1;
    korr::StandardModelItem* item = grid_->itemModel().item(selection.first().row());
    return item ? item->data(kIdRole).toInt() : -1;
}

} // namespace txcore
