/*
 * Takes queued script errors in batches and shows them in one shared window.
 * ScriptErrorDialogInstaller is the queue's sink: it passes each batch to the static flushPending,
 * which finds or makes the dialog through processDialog, appends the rows and shows it. report
 * only queues, so an error it takes reaches the list later, by way of the sink. The row's text and
 * icon are worked out from the JSError by the model's field functions, and a jump to an error goes
 * through ScriptEditorFrame.
 */
#include "app/script_tools/JSErrorDialog.h"

#include "app/script_tools/CodeEditor.h"
#include "app/script_tools/ScriptEditorFrame.h"
#include "app/scripting/IScriptable.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"

#include <algorithm>
#include <wx/app.h>
#include <wx/sizer.h>

namespace txcore {

namespace {

// The dialog that instance() and existing() answer with, set by the constructor and cleared by the
// destructor. It can still point at a window that is on its way out, so both ask IsBeingDeleted
// before they hand it over.
JSErrorDialog* processDialog = nullptr;

} // namespace

const char* JSErrorModelTraits::iconName(const JSError& error)
{
    return error.source() ? "error.png" : "warning.png";
}

korr::String errorRowText(const korr::String& message)
{
    // A row is one line high: the message's lines side by side, without the
    // blank ones an engine's report ends with.
    std::string out;
    std::string line;
    // The split works on UTF-8 bytes: '\n' is never part of a longer character, so no character is
    // cut in two.
    const std::string text = message.toUtf8();
    // Ends the current line: blanks, tabs and the '\r' of a "\r\n" are trimmed at both ends, and
    // what remains is joined to out by one space. A blank line adds nothing, not even the space.
    const auto flush = [&] {
        const std::size_t begin = line.find_first_not_of(" \t\r");
        if (begin != std::string::npos) {
            const std::size_t end = line.find_last_not_of(" \t\r");
            if (!out.empty())
                out += ' ';
            out += line.substr(begin, end - begin + 1);
        }
        line.clear();
    };
    for (char c : text) {
        if (c == '\n')
            flush();
        else
            line += c;
    }
    // The last line has no '\n' behind it and is taken here; after a text that ends in '\n' the
    // line is empty and this adds nothing.
    flush();
    return korr::String::fromUtf8(out);
}

JSErrorModelTraits::JSErrorModelTraits()
{
    auto& field = addField(korr::String("Error"));
    field.displayTextFunction = [](const JSError& error) { return errorRowText(error.message()); };
    // The icon is chosen anew at each request, so a row turns from error to warning once its
    // script is gone, with no change to the model.
    field.dataFunctions[korr::ImageRole] = [](const JSError& error) {
        const korr::gui::wx::Icon icon = korr::gui::wx::loadIcon(iconName(error));
        return korr::Variant(static_cast<const korr::ui::Icon&>(icon));
    };
    field.dataFunctions[korr::SelectedImageRole] = field.dataFunctions[korr::ImageRole];
    // The icon before the message.
    field.drawFunction = [](const JSError& error, korr::FieldTraitsDrawParams& params) {
        if (!params.info || !params.renderer)
            return false;
        params.renderer->prepare(*params.info);
        params.renderer->setIcon(*params.info, korr::gui::wx::loadIcon(iconName(error)));
        return true;
    };
}

JSErrorDialog::JSErrorDialog(wxWindow* parent)
    : Dialog(parent, korr::translate("Script Error"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      errors_(std::make_unique<JSErrorModel>())
{
    // Only a dialog made while none is registered takes the place; a second one made directly
    // leaves the first registered.
    if (!processDialog)
        processDialog = this;
    destroyOnClose = true;

    grid_ = new korr::gui::wx::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME,
                                             errors_.get());
    clear_ = new korr::gui::wx::Button(this, korr::gui::wx::loadIcon("delete.png"),
                                       korr::translate("&Clear"));
    goto_ = new korr::gui::wx::Button(this, korr::gui::wx::loadIcon("arrow-forward.png"),
                                      korr::translate("&Goto Error"));
    block_ = new korr::gui::wx::CheckBox(this, korr::translate("Block New Errors"));
    block_->SetToolTip(korr::translate("If checked, this prevents additional errors being logged") +
                       korr::String("\n") +
                       korr::translate("in this dialog box whilst it is still open."));
    ok_ = korr::gui::wx::makeOkButton(this);

    korr::AssignHelpId(korr::defineHelpId("JSErrorDialog/grid"), grid_);
    korr::AssignHelpId(korr::defineHelpId("JSErrorDialog/clearButton"), clear_);
    korr::AssignHelpId(korr::defineHelpId("JSErrorDialog/gotoErrorButton"), goto_);
    korr::AssignHelpId(korr::defineHelpId("JSErrorDialog/blockNewErrorsCheck"), block_);
    korr::AssignHelpId(korr::defineHelpId("JSErrorDialog/okButton"), ok_);

    const int border = korr::gui::wx::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(clear_, 0, wxRIGHT, border);
    buttons->Add(goto_, 0, wxRIGHT, border);
    // Its own gap: the spacer shrinks to nothing in a narrow window.
    buttons->Add(block_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid_, 1, wxEXPAND | wxALL, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    // 600 x 400 at 100 %, scaled with the screen; wider where the buttons
    // need it (a large font).
    const wxSize best = GetBestSize();
    const wxSize size = korr::gui::wx::scaleByDpi(this, 600, 400);
    SetSize(wxSize(std::max(size.x, best.x), std::max(size.y, best.y)));
    Centre(wxBOTH);

    // The rows draw their icon through the list's own renderer.
    errorRenderer_ = errors_->createRenderer();
    grid_->setCellRenderer(errorRenderer_);
    goto_->Enable(false);
    clear_->clicked.connect(this, [this] { clear(); });
    goto_->clicked.connect(this, [this] { gotoError(selectedRow()); });
    ok_->clicked.connect(this, [this] { Close(); });
    // Activating a row does not pass through the button's enabled state, so gotoError tests the
    // row and its script itself.
    grid_->activated.connect(this,
                             [this](const korr::ModelIndex& index) { gotoError(index.row()); });
    grid_->selectionChanged.connect(this,
                                    [this](const korr::ModelSelection&) { updateGotoButton(); });
}

JSErrorDialog::~JSErrorDialog()
{
    // A dialog that never registered must not clear the pointer to the one that did.
    if (processDialog == this)
        processDialog = nullptr;
}

void JSErrorDialog::report(const JSError& error)
{
    queueScriptError(error);
}

JSErrorDialog* JSErrorDialog::instance()
{
    if (!processDialog || processDialog->IsBeingDeleted()) {
        // Cleared first, because the constructor registers itself only when the pointer is null;
        // that is also why the result of new is not kept here.
        processDialog = nullptr;
        new JSErrorDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    }
    return processDialog;
}

JSErrorDialog* JSErrorDialog::existing()
{
    return processDialog && !processDialog->IsBeingDeleted() ? processDialog : nullptr;
}

void JSErrorDialog::flushPending(const std::vector<JSError>& errors)
{
    JSErrorDialog* dialog = instance();
    if (!dialog->block_->GetValue())
        for (const JSError& error : errors)
            dialog->errors_->append(error);
    dialog->Show();
    // The batch may have come while a row was selected whose script has since gone, so the button
    // is set again here and not only on a selection change.
    dialog->updateGotoButton();
}

int JSErrorDialog::selectedRow() const
{
    return grid_->currentRow();
}

void JSErrorDialog::updateGotoButton()
{
    const int row = selectedRow();
    goto_->Enable(row >= 0 && row < errors_->count() && errors_->at(row).source() != nullptr);
}

void JSErrorDialog::clear()
{
    errors_->clear();
    goto_->Enable(false);
}

void JSErrorDialog::gotoError(int row)
{
    // The row can be out of range, for example when Goto finds no selection or a caller passes an
    // old row after clear().
    if (row < 0 || row >= errors_->count())
        return;
    const JSError& error = errors_->at(row);
    IScriptable* source = error.source();
    if (!source)
        return;
    const int line = std::max(0, error.line() - 1);
    const int column = error.column();
    ScriptEditorFrame* frame = ScriptEditorFrame::open(source);
    frame->editor()->gotoPosition(line, column);
    frame->editor()->setFocus();
}

ScriptErrorDialogInstaller::ScriptErrorDialogInstaller()
{
    scope_.emplace(this);
}

ScriptErrorDialogInstaller::~ScriptErrorDialogInstaller()
{
    // Ended by hand at the start of destruction, so the sink is withdrawn while this object is
    // still whole.
    scope_.reset();
}

void ScriptErrorDialogInstaller::showScriptErrors(const std::vector<JSError>& errors)
{
    JSErrorDialog::flushPending(errors);
}

} // namespace txcore
