/*
 * Lets the user build a file name pattern from a list of placeholders and free text, with a live
 * example underneath. A double click or the insert button writes the selected row's placeholder
 * into the edit, and each change of the text formats the example again with the session and the
 * extension. The owner can set the extension and the pattern and read the pattern back. Window
 * geometry and column widths are loaded at the end of construction and saved once, at close or at
 * the latest in the destructor.
 */
#include "app/logging/windows/LogFileNameFormatDialog.h"

#include "core/runtime/help/HelpId.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/TextEdit.h"

#include <wx/sizer.h>

namespace gw = korr::gui::wx;

namespace txcore {

LogFileNameFormatDialog::LogFileNameFormatDialog(wxWindow* parent, const korr::ISession* session)
    : gw::Dialog(parent, korr::translate("Log file name format builder"),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      session_(session)
{
    auto* info = new gw::IconLabel(
        this, gw::loadIcon("info.png"),
        korr::String(korr::translate("Select elements you wish from the list below and insert "
                                     "them into the format string below by double clicking or "
                                     "using the insert button.")) +
            "\n\n" +
            korr::translate("Text that is not enclosed in '%' characters will remain as normal."));
    // The grid shows the formatter's own entries, and insertSelected uses the grid's row number as
    // an index into the formatter. The two must keep the same order.
    grid_ = new gw::ModelGridAuto(this, 0, &formatter_);
    insert_ = new gw::Button(this, korr::translate("&Insert =>"));
    insert_->Enable(false);
    edit_ = new gw::TextEdit(this, korr::String());
    example_ = new gw::Label(this, korr::String());
    auto* ok = new gw::Button(this, korr::translate("&Ok"), 0, wxID_OK);
    auto* cancel = new gw::Button(this, korr::translate("&Cancel"), 0, wxID_CANCEL);

    korr::AssignHelpId(korr::defineHelpId("LogFileNameFormatDialog/infoLabel"), info);
    korr::AssignHelpId(korr::defineHelpId("LogFileNameFormatDialog/templateGrid"), grid_);
    korr::AssignHelpId(korr::defineHelpId("LogFileNameFormatDialog/insertButton"), insert_);
    korr::AssignHelpId(korr::defineHelpId("LogFileNameFormatDialog/editButton"), edit_);
    korr::AssignHelpId(korr::defineHelpId("LogFileNameFormatDialog/exampleLabel"), example_);
    korr::AssignHelpId(korr::defineHelpId("LogFileNameFormatDialog/okButton"), ok);
    korr::AssignHelpId(korr::defineHelpId("LogFileNameFormatDialog/cancelButton"), cancel);

    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(info, 0, wxEXPAND | wxALL, border);
    column->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(insert_, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, border);
    row->Add(edit_, 1, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, border);
    column->Add(example_, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);
    column->Add(buttons, 0, wxEXPAND | wxALL, border);
    SetSizer(column);
    SetSize(gw::scaleByDpi(this, 480, 320));
    // The text wraps at the width it is given and takes the height of every
    // line it then needs.
    const int textWidth = GetClientSize().x - 6 * border - gw::scaleByDpiValue(this, 48);
    info->label()->Wrap(textWidth);
    // Wrap puts line breaks into the label, so the number of lines is the breaks plus one: four
    // breaks make five lines. The blank line between the two paragraphs is counted too.
    const int lines = static_cast<int>(info->label()->GetLabel().Freq(L'\n')) + 1;
    info->label()->SetMinSize(wxSize(textWidth, lines * info->label()->GetCharHeight()));
    info->SetMinSize(wxSize(-1, lines * info->label()->GetCharHeight()));
    Layout();
    Centre(wxBOTH);

    // The button follows the selection, because currentRow is negative when no row is chosen.
    grid_->selectionChanged.connect(
        this, [this](const korr::ModelSelection&) { insert_->Enable(grid_->currentRow() >= 0); });
    grid_->activated.connect(this, [this](korr::ModelIndex) { insertSelected(); });
    insert_->clicked.connect(this, [this] { insertSelected(); });
    edit_->textChanged.connect(this, [this](const korr::String&) { updateExample(); });
    ok->clicked.connect(this, [this] { accept(); });
    cancel->clicked.connect(this, [this] { reject(); });
    // Nothing has changed the text yet, so the first example has to be asked for.
    updateExample();

    // These entries refer to the window and the grid, so both must exist by now. Loading last lets
    // a stored geometry replace the default size set above.
    settings_.push_back(gw::GeometrySetting(korr::String("LogFilenameFormat/geometry"), this));
    settings_.push_back(gw::GridColumnsSetting(*grid_, korr::String("LogFilenameFormat/gridcols")));
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);
}

LogFileNameFormatDialog::~LogFileNameFormatDialog()
{
    // Saved while the window and the grid still exist; the entries that refer to them are then
    // dropped before the base class is destroyed.
    saveSettings();
    settings_.clear();
}

void LogFileNameFormatDialog::saveSettings()
{
    if (saved_)
        return;
    // Closing and then destroying the dialog calls this twice. The flag makes the first call
    // count, so the state at closing is what gets stored.
    saved_ = true;
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
}

void LogFileNameFormatDialog::onClose(wxCloseEvent& event)
{
    saveSettings();
    gw::Dialog::onClose(event);
}

void LogFileNameFormatDialog::setExtension(const korr::String& extension)
{
    // The extension only affects the example; pattern() returns the text without it.
    extension_ = extension;
    updateExample();
}

void LogFileNameFormatDialog::setPattern(const korr::String& pattern)
{
    edit_->setText(pattern);
    // Refreshed here directly, so the example doesn't depend on setText raising textChanged.
    updateExample();
}

korr::String LogFileNameFormatDialog::pattern() const
{
    return edit_->text();
}

void LogFileNameFormatDialog::insertSelected()
{
    const int row = grid_->currentRow();
    // A double click gets here without passing the button's enabled state, so the row is checked
    // again.
    if (row < 0 || row >= formatter_.count())
        return;
    // The text goes in at the cursor, so a placeholder can be put into the middle of a pattern.
    edit_->WriteText(formatter_.at(row).placeholder);
    updateExample();
}

void LogFileNameFormatDialog::updateExample()
{
    example_->SetLabel(korr::String(korr::translate("Example: ")) +
                       formatter_.format(session_, 0, extension_, pattern()));
}

} // namespace txcore
