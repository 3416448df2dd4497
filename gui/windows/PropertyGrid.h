#pragma once
// korr::gui::wx::PropertyGrid: the two-column tree grid (name, value) in
// which properties are edited. Its rows come from a property model through
// the tree grid's tree proxy; categories are tree nodes. A press on a row or
// Return, keypad Enter or F2 opens the value's in-place editor (the value
// column, also when the name was pressed); the editor closes when the grid
// loses the focus, and Back and Delete never delete rows.
//
// Keys: Page Up and Page Down move one row and open the editor of the new
// row, also while an editor is open (the grid then filters the
// application's key events, ahead of every other filter, as long as the
// editor lives); Enter inside an editor commits it and gives the grid the
// focus, after the editor's own handling. Tab without an open editor opens
// one; Shift-Tab in an open editor closes it, keeping the value. Focusing an
// empty grid selects its first row.
//
// setFilter shows only the rows a callable accepts (it is asked with indexes
// of the property model); an empty callable shows every row again, with the
// tree's expansion as it was. setRowEnabled takes a rule asked the same way:
// a row it refuses is drawn in the dimmed text colour and opens no editor.
//
// A value the model marks checkable (a yes/no property's check box) is drawn
// as the box alone and opens no editor: a click on the box, Space or Enter
// on its row toggles it (not on a refused row, nor one the model marks
// CheckReadOnly). Main thread only.
#include "core/foundation/signals/Signal.h"
#include "gui/grids/TreeGrid.h"

#include <functional>

class wxEvent;

namespace korr {
class ModelProxyHide;
}

namespace korr::gui::wx {

class PropertyGrid : public TreeGrid
{
public:
    using Filter = std::function<bool(const ModelIndex& propertyIndex)>;
    using RowEnabled = std::function<bool(const Model& model, const ModelIndex& propertyIndex)>;
    // The unscaled width of the name column.
    static constexpr int kNameColumnWidth = 160;

    PropertyGrid(wxWindow* parent, long windowStyle = wxVSCROLL | wxHSCROLL);
    ~PropertyGrid() override;

    // The name column's width, kept over model changes as a user's drag is.
    void setNameWidth(int width);
    int nameWidth() const { return nameWidth_; }
    // The width the names of a model take in this grid's font: the widest
    // name with its tree indent and cell padding, held to the scaled
    // kNameColumnWidth .. maximum.
    int fittedNameWidth(const Model& model, int maximum);

    // Non-empty: only the rows it accepts show; empty: every row.
    void setFilter(Filter filter);
    bool isFiltered() const { return static_cast<bool>(filter_); }
    ModelProxyHide& hideProxy() { return *hide_; }
    // Empty: every row is enabled.
    void setRowEnabled(RowEnabled rule);
    bool isRowEnabled(int row);
    // Whether the row's value is shown as a check box.
    bool isCheckBoxRow(int row);
    // Selects row 0 when nothing is selected.
    void selectFirstRow();
    // Whether the editor key filter is installed.
    bool keyFilterInstalled() const { return keyFilterInstalled_; }

    // The editor key filter's test of an application event: -1 lets it go
    // on, 1 consumes it.
    int filterKeysFor(wxEvent& event);

    // Posted when Enter is pressed inside an open editor.
    Signal0 commitRequested;

    // -- window
    void SetFocusFromKbd() override;

    // -- grids
    // A property model also becomes the editor factory unless one is set.
    void setModel(Model* model) override;
    // The name column edits the value: the editor opens in column 1.
    wxWindow* editorFor(int row, int column, bool focus) override;
    // Not on a row the enabled rule refuses.
    void toggleCheck(const ModelIndex& index) override;
    void onKeyDown(wxKeyEvent& event) override;
    int cellState(int row, int column) override;
    void cellColours(const GridCellRenderInfo& info, wxColour& background,
                     wxColour& text) override;
    void fillIndent(GridCellRenderInfo& info, const wxRect& rect) override;

protected:
    // Binding a model rebuilds the column axis: the name column keeps its
    // width (the initial one, or the last the user gave it).
    void onModelShapeChanged() override;
    void destroyEditor(wxWindow* editor, int row, int column) override;
    void onTab(wxNavigationKeyEvent& event) override;

private:
    // Moves the selection one row and opens the new row's editor.
    void stepAndEdit(int rows);
    void onCommitRequested();
    void installKeyFilter();
    void removeKeyFilter();
    bool focusInsideEditor() const;

    RCPtr<ModelProxyHide> hide_;
    Filter filter_;
    RowEnabled rowEnabled_;
    int nameWidth_ = kNameColumnWidth;
    bool keyFilterInstalled_ = false;
    bool ownFactory_ = false;
};

} // namespace korr::gui::wx
