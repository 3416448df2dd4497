#pragma once
// SensorTableEditorPanel: the points of a "Table" sensor description in a
// two-column grid ("Input", "Output") with an empty last row that appends,
// insert and delete buttons, a context menu and the clipboard commands.
//
// The panel owns the description's function table (interpolating, starting
// with the points (0, 0) and (100, 100)). Each cell is edited in place by a
// borderless text edit (lumo::FunctionTableEntryTraits) that hands the text
// to the panel's setInput or setOutput and then ends the editing; the
// returned table is sorted by input.
//
// Copy writes "Raw\tReal" and one "input\toutput" line per row. Paste reads
// up to five header lines and then lines of a whole-number input and a
// real output; any other text leaves the rows and shows "The clipboard does
// not appear to have compatible data". At most 1 MiB of clipboard text is
// read. Main thread only.
#include "analysis/math/FunctionTableText.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/values/FunctionTable.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <memory>

class wxMenu;
class wxPoint;

namespace korr::gui::wx {
class Button;
class ModelGridAuto;
} // namespace korr::gui::wx

namespace lumo {

// The grid's columns over the entries and their in-place editors, which
// write back through the editor (possibly a guarded object).
struct FunctionTableEntryTraits : korr::FieldTraits<vellora::FunctionTable::Entry>
{
    explicit FunctionTableEntryTraits(IFunctionTableEditor* editor = nullptr);
    IFunctionTableEditor* editor = nullptr;
};

class FunctionTableGridModel
    : public korr::DequeModel<vellora::FunctionTable::Entry, FunctionTableEntryTraits>
{
public:
    explicit FunctionTableGridModel(IFunctionTableEditor* editor);
    // The rows become the entries.
    void setEntries(const std::vector<vellora::FunctionTable::Entry>& entries);
};

} // namespace lumo

namespace txcore {

class SensorTableEditorPanel : public korr::gui::wx::Panel, public lumo::IFunctionTableEditor
{
public:
    // The most clipboard text a paste reads.
    static constexpr std::size_t kMaxPasteBytes = 1 << 20;

    explicit SensorTableEditorPanel(wxWindow* parent);
    ~SensorTableEditorPanel() override;

    // The rows as a sorted table (copied in when they were edited).
    std::shared_ptr<vellora::FunctionTable> table();
    // Copies the entries and flags in and shows them.
    void setTable(const vellora::FunctionTable& table);

    // lumo::IFunctionTableEditor
    void finishEdit() override;
    void setInput(int row, const korr::String& text) override;
    void setOutput(int row, const korr::String& text) override;

    void copyToClipboard();
    void pasteFromClipboard();
    // The rows from pasted text; false (rows kept) when it does not read.
    bool pasteText(const std::string& text);
    // The context menu at a point of the grid (client coordinates).
    void showContextMenu(const wxPoint& point);
    // Answers the context menu in place of the user (the chosen id, or -1),
    // for tests.
    std::function<int(wxMenu&)> contextMenuRunner;

    korr::gui::wx::ModelGridAuto* grid() const { return grid_; }
    lumo::FunctionTableGridModel& model() { return model_; }
    int rowCount() const { return model_.count(); }

    // Rows edited: first and last row.
    korr::Signal<int, int> edited;

private:
    void rowsChanged();
    void insertRowAt(int row);
    void removeRowAt(int row);

    std::shared_ptr<vellora::FunctionTable> table_;
    bool modified_ = true;
    lumo::FunctionTableGridModel model_;
    korr::gui::wx::ModelGridAuto* grid_ = nullptr;
    korr::gui::wx::Button* insert_ = nullptr;
    korr::gui::wx::Button* delete_ = nullptr;
};

} // namespace txcore
