#pragma once
// korr::gui::wx::ModelComboBoxBase: a combo control whose list is a grid
// over an item model, shown in a model grid popup (ModelGridComboPopup.h);
// korr::gui::wx::ModelComboBox is the one that makes and owns its popup.
//
// The current item is a ModelIndex: the first index of the popup grid's
// selection, or the invalid index. Every change of it, by the list, the
// keys, the wheel or code, is told once: currentChanged(index), then
// textChanged(text); a slot that destroys the combo ends the round. The
// text field shows the display text of the current item in `displayColumn`.
//
// Keys: Up and Down step the current row (held to the rows; nothing without
// rows), Return or the keypad's Enter choose it in the popup and, with the
// list closed, emit enterPressed; every other key goes on (no type-ahead).
// Hovering in the open list selects, releasing the button there chooses;
// a list closed otherwise (Escape, a press outside) goes back to the item
// that was current when it opened.
// The wheel steps the current row through one remainder shared by every
// model combo of the process, or scrolls the list while it is open. Under
// the dark theme the combo paints its own face (ComboFace.h); with a cell
// renderer set, the current item is drawn by it over the text area.
//
// Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelIndex.h"

#include <wx/combo.h>

class wxDC;
class wxKeyEvent;
class wxMouseEvent;
class wxPaintEvent;

namespace korr {
class Model;
namespace ui {
class IGridCellRenderer;
}
} // namespace korr

namespace korr::gui::wx {

class ModelGridComboPopupBase;

class ModelComboBoxBase : public wxComboCtrl, public GuardedObject
{
public:
    static constexpr const char* kWindowName = "comboBox";
    // The draw parts the cell renderer paints the current item with.
    static constexpr int kFaceCellParts = 0xE;

    // Any border other than wxBORDER_NONE gives way to the default border.
    ModelComboBoxBase(wxWindow* parent, long style = 0);
    ~ModelComboBoxBase() override;
    ModelComboBoxBase(const ModelComboBoxBase&) = delete;
    ModelComboBoxBase& operator=(const ModelComboBoxBase&) = delete;

    // Installs the popup as the combo's list (the combo owns it from here)
    // and follows the items chosen in it.
    void setPopup(ModelGridComboPopupBase* popup);
    ModelGridComboPopupBase* popup() const { return popup_; }

    // The popup's grid shows the model (not owned); the text field follows
    // the model's changes.
    void setModel(Model* model);
    Model* model() const;
    // The text field shows the popup's text.
    void refreshText();

    // The list selects whole rows: their index comes as the cell in
    // `displayColumn`.
    ModelIndex currentIndex() const;
    // The invalid index clears the selection; else the row of `index` in
    // `displayColumn` becomes the current item.
    void setCurrentIndex(const ModelIndex& index);
    // Tells a current index that differs from the one told last.
    void syncCurrent();
    // The popup selects the item with that text; an editable combo's field
    // then shows the text as given.
    void setValue(const String& text);
    String text() const { return String(GetValue()); }

    int displayColumn() const { return displayColumn_; }
    // Also the column whose text the popup gives for the current row.
    void setDisplayColumn(int column);

    // The popup grid draws its cells with the renderer (null: the default
    // one), and so does the combo its current item.
    void setCellRenderer(ui::IGridCellRenderer* renderer);
    bool usesCellRenderer() const { return usesCellRenderer_; }

    // While set, a read-only combo's face is the standard background with
    // the callback's drawing over it.
    using PaintCallback = void (*)(void* userData, wxDC& dc, const wxRect& rect);
    void setPaintCallback(void* userData, PaintCallback callback);

    // The list remembers the current item it opened on and, closed without a
    // choice, selects it again.
    void ShowPopup() override;
    void HidePopup(bool generateEvent = false) override;

    // The current row moved by delta, held to the grid's rows.
    void moveCurrent(int delta);
    // From the last row to the first, else one on.
    void nextWrapping();

    // The wheel remainder shared by every model combo (tests).
    static int& wheelRemainder();

    // The face's state bits (ComboFace.h) and the dark theme's painter.
    int faceState() const;
    void paintFace(wxDC& dc);

    Signal<String> textChanged;
    Signal<ModelIndex> currentChanged;
    Signal0 enterPressed;

protected:
    // Emits currentChanged, then textChanged, while the combo lives.
    virtual void onCurrentChanged(const ModelIndex& index);

private:
    void onKeyDown(wxKeyEvent& event);
    void onWheel(wxMouseEvent& event);
    void onEnter(wxCommandEvent& event);
    void onPaint(wxPaintEvent& event);
    void disconnectModel();

    ModelGridComboPopupBase* popup_ = nullptr;
    GuardedPtr<Model> model_;
    ModelIndex current_;
    ModelIndex openedOn_;
    int displayColumn_ = 0;
    bool usesCellRenderer_ = false;
};

class ModelComboBox : public ModelComboBoxBase
{
public:
    ModelComboBox(wxWindow* parent, long style = 0);

    // The popup's list takes the font too.
    bool SetFont(const wxFont& font) override;
};

} // namespace korr::gui::wx
