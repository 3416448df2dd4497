#pragma once
// korr::gui::wx::ModelGridComboPopupBase adapts a model grid to the GUI
// library's combo-popup interface; korr::gui::wx::ModelGridComboPopup is the
// panel holding the grid that a combo control shows as its drop-down.
//
// The item under the pointer is selected as the pointer moves (`hover`);
// releasing the left button chooses it: the popup closes, the item becomes
// `value` and the grid's selection, and `chosen` is emitted. The combo's
// text selects the first item with that display text (letter case aside, a
// text equal to the shown one searches nothing). The text of a whole-row
// selection is the one of the display column. The wheel scrolls whole
// lines through one remainder shared by every such popup.
//
// Sizing: each time the popup opens, every column is measured (the widest
// of its title, when the grid has a header, and of the renderer's best
// widths of its first 1,000 rows) and the measured widths become the
// columns' weights, so the columns share the popup's width in proportion to
// their content: with room for all of it no column is cut. The popup is as
// wide as the content with the grid's frame and, when the rows do not fit
// its height, a vertical scroll bar (comboPopupWidth), never narrower than
// the combo nor wider than the display's work area.
//
// Main thread only.
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <vector>
#include <wx/combo.h>

class wxDC;
class wxKeyEvent;
class wxMouseEvent;

namespace korr::gui::wx {

class ModelGrid;

// The popup's width: its content and chrome (frame, scroll bar), at least
// `minWidth` (the combo's) and at most `maxWidth` when that is wider than
// `minWidth`.
int comboPopupWidth(int minWidth, int contentWidth, int chrome, int maxWidth);

class ModelGridComboPopupBase : public wxComboPopup
{
public:
    // Read-only combos (this style bit) let paintValue draw their field.
    static constexpr long kReadOnlyStyle = 0x10;
    // The grid style bit the popup's grid gets.
    static constexpr int kPopupGridStyle = 0x10;

    using PaintValue = std::function<void(wxDC&, const wxRect&)>;

    // `control` is the window the combo shows (not owned).
    explicit ModelGridComboPopupBase(wxWindow* control) : control_(control) {}

    // wxComboPopup.
    void Init() override;
    bool Create(wxWindow* parent) override;
    wxWindow* GetControl() override { return control_; }
    void SetStringValue(const wxString& text) override;
    wxString GetStringValue() const override;
    void PaintComboControl(wxDC& dc, const wxRect& rect) override;
    wxSize GetAdjustedSize(int minWidth, int prefHeight, int maxHeight) override;

    // Measures the columns, makes the widths their weights and answers
    // their sum (0 without a grid, a model or columns).
    int fitColumnsToContent();
    // The widths fitColumnsToContent measured last.
    const std::vector<int>& contentWidths() const { return contentWidths_; }

    void setGrid(ModelGrid* grid);
    ModelGrid* grid() const { return grid_; }
    // The column whose text stands for a whole-row selection (0 at first).
    void setDisplayColumn(int column) { displayColumn_ = column; }
    int displayColumn() const { return displayColumn_; }
    void setPaintValue(PaintValue paint) { paintValue_ = std::move(paint); }
    // Selects the cell at a point in the grid's client coordinates (nothing
    // off the cells) and makes its root index the hovered one.
    void selectAt(const wxPoint& point);
    // Closes the popup and chooses the hovered item.
    void commit();
    // True while commit closes the popup (a close that chooses).
    bool isCommitting() const { return committing_; }
    // Makes `index` the chosen item without closing or signalling (the
    // combo's Enter).
    void choose(const ModelIndex& index) { value_ = index; }
    // Scrolls the grid by whole lines of the wheel, through the shared
    // remainder.
    void scrollByWheel(int rotation, int delta);

    const ModelIndex& value() const { return value_; }
    const ModelIndex& hover() const { return hover_; }

    Signal0 chosen;

    // The wheel remainder shared by every popup (tests).
    static int& wheelRemainder();

protected:
    wxWindow* control_;
    ModelGrid* grid_ = nullptr;
    ModelIndex value_;
    ModelIndex hover_;
    PaintValue paintValue_;
    int displayColumn_ = 0;
    bool committing_ = false;
    std::vector<int> contentWidths_;
};

class ModelGridComboPopup : public Panel, public ModelGridComboPopupBase
{
public:
    explicit ModelGridComboPopup(wxWindow* combo);
    ~ModelGridComboPopup() override;
    ModelGridComboPopup(const ModelGridComboPopup&) = delete;
    ModelGridComboPopup& operator=(const ModelGridComboPopup&) = delete;

    // The grid takes the font and its row height from the renderer.
    bool SetFont(const wxFont& font) override;

    // The wheel over the grid's viewport (public for tests).
    void onWheel(wxMouseEvent& event);

private:
    void onMotion(wxMouseEvent& event);
    void onViewportMotion(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onKeyUp(wxKeyEvent& event);
};

} // namespace korr::gui::wx
