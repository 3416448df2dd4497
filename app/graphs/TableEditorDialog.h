#pragma once
// TableEditorDialog: a resizable, modeless dialog that edits one table with
// its graph (TableGraphPanelScrolled) above its grid (TableGridPanel), both
// on the session's model of the table, titled "<name> Table". Its position
// and size ("TableEditorDialog/geometry") and the split
// ("TableEditorDialog/splitter") are kept in the user settings between
// runs. When the table's definition goes away both panels lose their model
// and the dialog can still be closed. The sensor calibration view opens it
// through openTableEditor (one dialog per table, brought to the front when
// open). Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/widgets/Dialog.h"

namespace vellora {
class MetaObject;
class Vdf;
} // namespace vellora

namespace txcore {
class Session;
}

namespace korr {

class TableGraphPanelScrolled;
class TableGridPanel;

namespace gui::wx {
class SplitterLayout;
}

class TableEditorDialog : public gui::wx::Dialog
{
public:
    TableEditorDialog(wxWindow* parent, vellora::MetaObject* table, txcore::Session* session);
    ~TableEditorDialog() override;

    // The open dialog of the table, or null.
    static TableEditorDialog* find(const vellora::MetaObject* table);

    vellora::MetaObject* table() const { return table_.get(); }
    bool attached() const { return attached_; }
    TableGraphPanelScrolled* graphPanel() const { return graph_; }
    TableGridPanel* gridPanel() const { return grid_; }
    gui::wx::SplitterLayout* splitter() const { return splitter_; }
    // The definition went: both panels empty.
    void detach();
    void saveSettings();

private:
    void onClose(wxCloseEvent& event) override;

    GuardedPtr<vellora::MetaObject> table_;
    bool attached_ = true;
    gui::wx::SplitterLayout* splitter_ = nullptr;
    TableGraphPanelScrolled* graph_ = nullptr;
    TableGridPanel* grid_ = nullptr;
    SettingsPropertyList settings_;
    bool saved_ = false;
    SignalConnectionTemporary releaseConnection_;
};

// The table's editor brought to the front, else a new one shown.
TableEditorDialog* openTableEditor(wxWindow* parent, vellora::MetaObject* table,
                                   txcore::Session* session);

} // namespace korr
