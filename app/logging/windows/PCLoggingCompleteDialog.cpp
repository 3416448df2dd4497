#include "app/logging/windows/PCLoggingCompleteDialog.h"

#include "app/logging/windows/OpenLogIn.h"
#include "app/logging/windows/PCLoggingExportDialog.h"
#include "app/settings/UserSettings.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/app.h>
#include <wx/sizer.h>

namespace gw = korr::gui::wx;

namespace txcore {

namespace {

constexpr const char* kExportKey = "logging_export_stf";

} // namespace

bool exportAfterLoggingSetting()
{
    try {
        return korr::UserSettings::instance()
            .value(korr::String(kExportKey), korr::Variant(true))
            .toBool();
    } catch (const std::exception&) {
        return true;
    }
}

bool storeExportAfterLogging(bool on)
{
    if (on == exportAfterLoggingSetting())
        return false;
    try {
        korr::UserSettings& settings = korr::UserSettings::instance();
        settings.setValue(korr::String(kExportKey), korr::Variant(on));
        settings.save();
    } catch (const std::exception&) {
        // No settings store (or it cannot be written): the choice is not kept.
        return false;
    }
    return true;
}

PCLoggingCompleteDialog::PCLoggingCompleteDialog(wxWindow* parent,
                                                 std::unique_ptr<PCLogWriter> writer)
    : gw::Dialog(parent,
                 korr::String(korr::translate("PC Logging - %1")).arg(applicationDisplayName()),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      writer_(std::move(writer)), prompt_(new gw::Label(this, korr::translate("Enter log notes:"))),
      notes_(new gw::RichTextEdit(this, korr::String(), wxTE_MULTILINE)),
      export_(new gw::CheckBox(
          this, korr::String(korr::translate("Export to %0")).arg(stfLogTypeName()))),
      ok_(new gw::Button(this, korr::translate("&Ok"), 0, wxID_OK))
{
    destroyOnClose = true;
    korr::AssignHelpId(korr::defineHelpId("PCLoggingCompleteDialog/notesEdit"), notes_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingCompleteDialog/exportLogCheck"), export_);
    korr::AssignHelpId(korr::defineHelpId("PCLoggingCompleteDialog/okButton"), ok_);
    export_->SetValue(exportAfterLoggingSetting());

    const int border = gw::defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(prompt_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(notes_, 1, wxEXPAND | wxALL, border);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(export_, 0, wxALIGN_CENTER_VERTICAL);
    row->AddStretchSpacer(1);
    row->Add(ok_, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
    SetSize(gw::scaleByDpi(this, 480, 320));
    Layout();
    Centre(wxBOTH);
    ok_->clicked.connect(this, [this] { Close(); });
}

PCLoggingCompleteDialog::~PCLoggingCompleteDialog()
{
    if (writer_) {
        // Destroyed without a close: the check is kept, the notes are not.
        storeExportCheck();
        if (!writer_->close() && showError_)
            showError_(writer_->lastErrorText());
        writer_.reset();
    }
}

void PCLoggingCompleteDialog::onClose(wxCloseEvent& event)
{
    finishLog();
    gw::Dialog::onClose(event);
}

void PCLoggingCompleteDialog::storeExportCheck()
{
    storeExportAfterLogging(export_->GetValue());
}

void PCLoggingCompleteDialog::finishLog()
{
    if (!writer_)
        return;
    std::unique_ptr<PCLogWriter> writer = std::move(writer_);
    const auto show = [this](const korr::String& text) {
        if (showError_)
            showError_(text);
        else
            gw::AppMessageBox(text, wxOK | wxICON_ERROR, this);
    };
    const korr::String notes = notes_->text();
    if (!notes.empty()) {
        // After a full disk the note's write throws; the log is kept and
        // offered for export all the same.
        bool noted = false;
        korr::String error;
        try {
            noted = writer->appendNote(notes);
            if (!noted)
                error = writer->lastErrorText();
        } catch (const korr::Exception& e) {
            error = e.message();
        }
        if (!noted)
            show(korr::String(korr::translate("The notes could not be written to the log: ")) +
                 error);
    }
    bool written = true;
    const korr::String path = writer->path();
    if (!writer->close()) {
        written = false;
        korr::String text = writer->lastErrorText();
        if (text.empty())
            text = korr::String(korr::translate("The log could not be closed: %1")).arg(path);
        show(text);
    }
    storeExportCheck();
    if (export_->GetValue() && written) {
        if (openExport_)
            openExport_(path);
        else
            exportPcLog(path);
    }
}

} // namespace txcore
