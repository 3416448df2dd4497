/*
 * Builds a titled section with five text fields for one view and keeps the two in step. load()
 * copies the view's values into the fields with loading_ raised, so that the change handlers do
 * not write them straight back. A later edit of a field runs apply(), which writes the title,
 * script ID and tool tip again whichever field changed, and then the size if the view has a
 * window.
 */
#include "app/graphs/TxPanelPropertyEditor.h"

#include "app/views/AppView.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/DivBoxSizer.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/UIntValidator.h"

#include <cstdlib>
#include <string>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace korr {

namespace gw = gui::wx;

namespace {

// The whole text as a decimal integer.
bool wholeNumber(const String& text, int& out)
{
    const std::string s = text.utf8_string();
    if (s.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(s.c_str(), &end, 10);
    // For "12a" strtol stops at the 'a', so *end is not the terminator and the text is refused. An
    // overflowing number comes back as the largest or smallest long, which the range test refuses.
    if (!end || *end != '\0' || value < 0 || value > 100000)
        return false;
    out = int(value);
    return true;
}

} // namespace

TxPanelPropertyEditor::TxPanelPropertyEditor(wxWindow* parent, txcore::AppView* view)
    : gw::Panel(parent, "TxPanelPropertyEditor", wxTAB_TRAVERSAL), view_(view)
{
    auto* section = new gw::DivBoxSizer(this, translate("Window"));
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1, 1);
    const auto row = [&](const char* label, gw::TextEdit*& edit, bool number) {
        edit = new gw::TextEdit(this, String());
        grid->Add(new wxStaticText(this, wxID_ANY, translate(label)), 0, wxALIGN_CENTER_VERTICAL);
        if (number) {
            edit->setValidator(RCPtr<gw::Validator>(new gw::UIntValidator(10)));
            edit->SetMinSize(wxSize(gw::scaleByDpiValue(this, 60), -1));
            grid->Add(edit, 0);
        } else {
            grid->Add(edit, 1, wxEXPAND);
        }
    };
    row("Title", titleEdit_, false);
    row("Script ID", scriptIdEdit_, false);
    row("Width", widthEdit_, true);
    row("Height", heightEdit_, true);
    row("Tool Tip", toolTipEdit_, false);
    section->Add(grid, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(section, 1, wxEXPAND);
    SetSizer(top);
    load();
    // Connected after load() has filled the fields; a later load() relies on loading_ alone to
    // keep the handlers quiet.
    for (gw::TextEdit* edit : {titleEdit_, scriptIdEdit_, widthEdit_, heightEdit_, toolTipEdit_})
        edit->textChanged.connect(this, [this](const String&) {
            if (!loading_)
                apply();
        });
}

void TxPanelPropertyEditor::load()
{
    if (!view_)
        return;
    loading_ = true;
    titleEdit_->SetValue(view_->title());
    scriptIdEdit_->SetValue(String::fromUtf8(view_->scriptId()));
    const wxWindow* window = view_->window();
    const wxSize size = window ? window->GetSize() : wxSize(0, 0);
    widthEdit_->SetValue(String(std::to_string(size.GetWidth())));
    heightEdit_->SetValue(String(std::to_string(size.GetHeight())));
    toolTipEdit_->SetValue(view_->toolTip());
    loading_ = false;
}

void TxPanelPropertyEditor::apply()
{
    if (!view_)
        return;
    view_->setTitle(String(titleEdit_->GetValue()));
    view_->setScriptId(String(scriptIdEdit_->GetValue()).utf8_string());
    view_->setToolTip(String(toolTipEdit_->GetValue()));
    wxWindow* window = view_->window();
    if (!window)
        return;
    wxSize size = window->GetSize();
    int value = 0;
    if (wholeNumber(String(widthEdit_->GetValue()), value))
        size.SetWidth(value);
    // A refused text leaves value holding the width, but SetHeight() is then skipped, so the width
    // never ends up as the height.
    if (wholeNumber(String(heightEdit_->GetValue()), value))
        size.SetHeight(value);
    // An edit of the title alone must not resize the window or replace the view's best size.
    if (size != window->GetSize()) {
        window->SetSize(size);
        view_->setBestSize(size);
    }
}

} // namespace korr
