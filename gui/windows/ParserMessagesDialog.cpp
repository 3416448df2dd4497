#include "gui/windows/ParserMessagesDialog.h"

#include "core/foundation/base/Exception.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/process/CodeEditor.h"
#include "gui/graphics/DcDpi.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/GridColumnWidths.h"
#include "gui/grids/axes/GridAxis.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/ParserScriptDialog.h"

#include <algorithm>
#include <vector>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

bool startEditor(const String& path, int line, int column)
{
    try {
        const ParserMessagesDialog::EditorLauncher& launcher =
            ParserMessagesDialog::EditorLauncherHook::get();
        return launcher ? launcher(path, line, column) : openInCodeEditor(path, line, column);
    } catch (const Exception&) {
        // The editor did not start: the viewer shows the file instead.
        return false;
    }
}

String dialogTitle(const String& title)
{
    return title.empty() ? String(translate("Errors/Warnings")) : title;
}

} // namespace

ParserMessagesDialog::ParserMessagesDialog(wxWindow* parent, const String& title,
                                           RCPtr<ParserMessageModel> messages)
    : Dialog(parent, dialogTitle(title), kStyle, wxID_ANY), messages_(std::move(messages))
{
    if (!messages_)
        messages_ = new ParserMessageModel;
    wxBoxSizer* grid = editor_.createControls(this, 0);
    editor_.grid()->activated.connect(this, [this](ModelIndex index) { openMessage(index.row()); });
    editor_.setModel(messages_.get());
    showMessages();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND);
    SetSizer(sizer);
    SetSize(scaleByDpi(this, 680, 320));
    Layout();
    fitLineColumn();
    Centre(wxBOTH);

    SettingsPropertyList settings;
    settings.push_back(GeometrySetting(kGeometryKey, this));
    settings.push_back(GridColumnsSetting(*editor_.grid(), kGridKey));
    try {
        settings.loadFromApp();
    } catch (const Exception&) {
        // Without the application's settings the dialog keeps its layout.
    }
}

ParserMessagesDialog::~ParserMessagesDialog()
{
    SettingsPropertyList settings;
    settings.push_back(GeometrySetting(kGeometryKey, this));
    settings.push_back(GridColumnsSetting(*editor_.grid(), kGridKey));
    try {
        settings.saveToApp();
    } catch (const Exception&) {
    }
}

void ParserMessagesDialog::showMessages()
{
    messages_->emitReset();
    fitLineColumn();
}

void ParserMessagesDialog::fitLineColumn()
{
    GridAxis& columns = editor_.grid()->columnAxis();
    const float line = float(scaleByDpiValue(this, 80));
    if (columns.isFixed() || columns.count() <= kLineColumn)
        return;
    // The columns share the grid's width by weight: the Line column's
    // weight is its width, the others share what is left as they did.
    std::vector<int> sizes(static_cast<std::size_t>(columns.count()));
    float others = 0;
    for (int c = 0; c < columns.count(); ++c)
        if (c != kLineColumn)
            others += columns.cellSize(c);
    const float total = float(columns.extent());
    const float rest = std::max(total - line, 1.0f);
    for (int c = 0; c < columns.count(); ++c) {
        const float share =
            others > 0 ? columns.cellSize(c) / others : 1.0f / float(sizes.size() - 1);
        sizes[static_cast<std::size_t>(c)] =
            c == kLineColumn ? int(line) : std::max(1, int(share * rest + 0.5f));
    }
    columns.setSizes(sizes.data(), unsigned(sizes.size()));
    editor_.grid()->Refresh();
}

void ParserMessagesDialog::openMessage(int row)
{
    if (!messages_->isValidRow(row))
        return;
    const ParserMessage message = messages_->at(row);
    if (!wxFileName::FileExists(message.file))
        return;
    if (startEditor(message.file, message.line, message.column))
        return;
    ParserScriptDialog* viewer =
        openScript(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, message.file);
    viewer->moveTo(message.line, message.column);
}

ParserScriptDialog* ParserMessagesDialog::openScript(wxWindow* parent, const String& path)
{
    return ParserScriptDialog::openScript(parent, path);
}

} // namespace korr::gui::wx
