/*
 * Builds a window around one table, gives its graph and grid the same model, and keeps a list of
 * open windows so that a table is not opened twice. openTableEditor searches that list before it
 * constructs a dialog; the constructor adds the dialog and the destructor takes it out. Closing
 * and destruction both call saveSettings, which acts once. The release signal of the table's
 * definition leads to detach.
 */
#include "app/graphs/TableEditorDialog.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/graphs/TableGraphPanel.h"
#include "app/grids/GridPanels.h"
#include "app/session/Session.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/definition/Vdf.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/SplitterLayout.h"

#include <algorithm>
#include <vector>
#include <wx/sizer.h>

namespace korr {

namespace {

namespace gw = gui::wx;

std::vector<TableEditorDialog*>& tableEditors()
{
    static std::vector<TableEditorDialog*> list;
    return list;
}

String tableEditorTitle(vellora::MetaObject* table)
{
    return String(translate("%0 Table")).arg(table ? table->name() : String());
}

} // namespace

TableEditorDialog::TableEditorDialog(wxWindow* parent, vellora::MetaObject* table,
                                     txcore::Session* session)
    : gw::Dialog(parent, tableEditorTitle(table),
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      table_(table)
{
    destroyOnClose = true;
    splitter_ = new gw::SplitterLayout(this);
    graph_ = new TableGraphPanelScrolled(this);
    grid_ = new TableGridPanel(this);
    // Without a session or a table the model is null and both panels start empty.
    IMetaObjectModel* model = session && table ? session->metaObjectModel(table) : nullptr;
    graph_->graph->setModel(model);
    if (session)
        grid_->setSession(session);
    grid_->setModel(model);
    splitter_->split(graph_, grid_, false);
    const int dpi = gw::dpiPercent(this);
    splitter_->setState(String::fromUtf8("-1," + std::to_string(dpi)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(splitter_, 1, wxEXPAND);
    SetSizer(sizer);
    // The size is meant for 100 percent; at 150 percent it becomes 1200 x 900.
    SetSize(wxSize(800 * dpi / 100, 600 * dpi / 100));
    Centre();
    settings_.push_back(gw::GeometrySetting(String("TableEditorDialog/geometry"), this));
    settings_.push_back(splitter_->stateSetting(String("TableEditorDialog/splitter")));
    // Loaded after the default size and split are set, so that saved values replace them.
    if (ISettings* user = installedUserSettings())
        settings_.load(*user);
    if (vellora::Vdf* vdf = table ? table->vdf() : nullptr)
        releaseConnection_ =
            vdf->releaseSignal()->connect(this, [this](vellora::Vdf*) { detach(); });
    tableEditors().push_back(this);
}

TableEditorDialog::~TableEditorDialog()
{
    saveSettings();
    settings_.clear();
    auto& list = tableEditors();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

TableEditorDialog* TableEditorDialog::find(const vellora::MetaObject* table)
{
    // table() is null in a detached dialog, so without the null test a null argument would match
    // it.
    for (TableEditorDialog* dialog : tableEditors())
        if (table && dialog->table() == table)
            return dialog;
    return nullptr;
}

void TableEditorDialog::detach()
{
    attached_ = false;
    table_ = nullptr;
    graph_->graph->setModel(nullptr);
    grid_->setModel(nullptr);
}

void TableEditorDialog::saveSettings()
{
    if (saved_)
        return;
    // Set before writing, so the destructor that follows onClose does not save a second time.
    saved_ = true;
    if (ISettings* user = installedUserSettings())
        settings_.save(*user);
}

void TableEditorDialog::onClose(wxCloseEvent& event)
{
    saveSettings();
    gw::Dialog::onClose(event);
}

TableEditorDialog* openTableEditor(wxWindow* parent, vellora::MetaObject* table,
                                   txcore::Session* session)
{
    if (!table)
        return nullptr;
    if (TableEditorDialog* open = TableEditorDialog::find(table)) {
        open->Show();
        open->Raise();
        return open;
    }
    auto* dialog = new TableEditorDialog(parent, table, session);
    dialog->Show();
    return dialog;
}

} // namespace korr
