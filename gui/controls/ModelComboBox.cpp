/*
 * Keeps three things in step: the popup grid's selection, the text shown in the field and the
 * index told last, current_. The grid's selection is what decides the current item. Keys, wheel
 * and code change it through setCurrentIndex or setValue, while the list changes it by itself and
 * reports through chosen; these paths end in syncCurrent, which emits only when the selection
 * differs from current_. A popup has to be installed before a model, renderer or paint callback
 * can reach it, and without one the current index is invalid.
 */
#include "gui/controls/ModelComboBox.h"

#include "core/models/model/GridCellPainter.h"
#include "core/models/model/Model.h"
#include "core/models/model/ModelSelection.h"
#include "gui/controls/ComboFace.h"
#include "gui/controls/ComboSearch.h"
#include "gui/controls/ModelGridComboPopup.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/SystemColours.h"
#include "gui/grids/GridCellRenderInfo.h"
#include "gui/grids/ModelGrid.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/NativeTheme.h"

#include <algorithm>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

namespace korr::gui::wx {

namespace {

long modelComboStyle(long style)
{
    // wxBORDER_SIMPLE, for example, is cleared to the default border, while wxBORDER_NONE passes
    // through unchanged.
    if ((style & wxBORDER_MASK) != wxBORDER_NONE)
        style &= ~long(wxBORDER_MASK);
    // Without wxTE_PROCESS_ENTER the text field would send no wxEVT_TEXT_ENTER and onEnter would
    // not run.
    return themeBorderStyle(style) | wxTE_PROCESS_ENTER;
}

} // namespace

ModelComboBoxBase::ModelComboBoxBase(wxWindow* parent, long style)
    : wxComboCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                  modelComboStyle(style), wxDefaultValidator, kWindowName)
{
    SetBackgroundColour(systemColour(wxSYS_COLOUR_WINDOW));
    if (isDarkTheme()) {
        applyExplorerTheme(this);
        const wxColour background = systemColour(wxSYS_COLOUR_WINDOW);
        const wxColour foreground = systemColour(wxSYS_COLOUR_WINDOWTEXT);
        SetBackgroundColour(background);
        SetForegroundColour(foreground);
        // A read-only combo has no text field, so the pointer is null there.
        if (wxTextCtrl* field = GetTextCtrl()) {
            field->SetBackgroundColour(background);
            field->SetForegroundColour(foreground);
        }
        // Bound in the dark theme only; otherwise the library goes on painting the control.
        Bind(wxEVT_PAINT, &ModelComboBoxBase::onPaint, this);
    }
    // Keeps idle events coming when the application limits them to windows that ask for them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);

    Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        event.Skip();
        syncCurrent();
    });
    Bind(wxEVT_MOUSEWHEEL, &ModelComboBoxBase::onWheel, this);
    Bind(wxEVT_KEY_DOWN, &ModelComboBoxBase::onKeyDown, this);
    if (wxTextCtrl* field = GetTextCtrl()) {
        field->Bind(wxEVT_TEXT_ENTER, &ModelComboBoxBase::onEnter, this);
        // The field's wheel does not reach the combo by itself.
        field->Bind(wxEVT_MOUSEWHEEL, &ModelComboBoxBase::onWheel, this);
    }
    // The list lives in a popup window that is the combo's child, which
    // makes GTK pass the combo's focus on to its children: a read-only
    // combo, which has no text field, would never take the keyboard focus.
    if (HasFlag(wxCB_READONLY))
        SetCanFocus(true);
    Refresh();
}

ModelComboBoxBase::~ModelComboBoxBase()
{
    // The popup goes with the control below; neither it nor the model may
    // call back into a combo that is half gone.
    if (popup_)
        popup_->chosen.disconnect(this);
    disconnectModel();
}

// Only the display column is handed to the new popup; setModel and setCellRenderer act on the
// popup installed at the time of their call. The old popup is disconnected first because
// SetPopupControl destroys it.
void ModelComboBoxBase::setPopup(ModelGridComboPopupBase* popup)
{
    if (popup_)
        popup_->chosen.disconnect(this);
    popup_ = popup;
    SetPopupControl(popup);
    if (popup) {
        popup->setDisplayColumn(displayColumn_);
        popup->chosen.connect(this, &ModelComboBoxBase::syncCurrent);
    }
}

// The field keeps its present text until something writes it again, such as refreshText.
void ModelComboBoxBase::setDisplayColumn(int column)
{
    displayColumn_ = column;
    if (popup_)
        popup_->setDisplayColumn(column);
}

void ModelComboBoxBase::disconnectModel()
{
    if (Model* old = model_.get())
        old->changed.disconnect(this);
    model_ = nullptr;
}

// Setting the same model again passes it to the grid but makes no second connection. Null leaves
// the combo following no model.
void ModelComboBoxBase::setModel(Model* model)
{
    if (model_.get() != model)
        disconnectModel();
    if (popup_ && popup_->grid())
        popup_->grid()->setModel(model);
    if (model && model_.get() != model) {
        model_ = model;
        model->changed.connect(this, &ModelComboBoxBase::refreshText);
    }
}

Model* ModelComboBoxBase::model() const
{
    return model_.get();
}

void ModelComboBoxBase::refreshText()
{
    if (popup_)
        SetText(popup_->GetStringValue());
}

ModelIndex ModelComboBoxBase::currentIndex() const
{
    ModelGrid* grid = popup_ ? popup_->grid() : nullptr;
    if (!grid)
        return ModelIndex();
    const ModelSelection& selection = grid->selection();
    if (selection.isEmpty())
        return ModelIndex();
    ModelIndex first = selection.first();
    // A whole-row selection has a negative column: row 3 with display column 2 is returned as cell
    // (3, 2), so it compares equal to the cell that setCurrentIndex selects.
    if (first.column() < 0)
        first.setColumn(displayColumn_);
    return first;
}

void ModelComboBoxBase::setCurrentIndex(const ModelIndex& index)
{
    ModelGrid* grid = popup_ ? popup_->grid() : nullptr;
    if (!grid)
        return;
    Model* shown = grid->model();
    if (!index.isValid() || !shown) {
        grid->clearSelection();
    } else {
        // Rebuilt under the same parent in the display column, so any cell of a row leads to the
        // same current item.
        const ModelIndex cell = shown->index(index.row(), displayColumn_, shown->parent(index));
        grid->setSelection(ModelSelection(cell));
    }
    // The text goes in before syncCurrent, because textChanged sends whatever the field holds at
    // that moment.
    SetText(popup_->GetStringValue());
    syncCurrent();
}

void ModelComboBoxBase::syncCurrent()
{
    const ModelIndex now = currentIndex();
    if (now != current_) {
        // Stored before the slots run, so a slot that gets back here without changing the
        // selection finds no difference and the signals do not repeat.
        current_ = now;
        GuardedPtr<ModelComboBoxBase> alive(this);
        onCurrentChanged(current_);
        if (!alive)
            return;
    }
    // Repaints even when the index is the same, since the text may have changed without it.
    Refresh();
}

void ModelComboBoxBase::onCurrentChanged(const ModelIndex& index)
{
    // A currentChanged slot may destroy the combo, so the guard is asked before any member is
    // touched again. The text is read only then and includes what those slots did to it.
    GuardedPtr<ModelComboBoxBase> alive(this);
    currentChanged.emit(index);
    if (alive)
        textChanged.emit(text());
}

void ModelComboBoxBase::setValue(const String& value)
{
    if (popup_) {
        popup_->SetStringValue(value);
        SetText(popup_->GetStringValue());
    }
    // Overwrites the popup's text in an editable combo. With an item "ABC", setValue("abc")
    // selects it in both kinds; the editable field then shows "abc" and the read-only one "ABC".
    if (!HasFlag(wxCB_READONLY))
        SetText(value);
    syncCurrent();
}

void ModelComboBoxBase::setCellRenderer(ui::IGridCellRenderer* renderer)
{
    // Stays set even after a null renderer, so paintFace then draws the item with the grid's
    // default one.
    usesCellRenderer_ = true;
    if (popup_ && popup_->grid())
        popup_->grid()->setCellRenderer(renderer);
    Refresh();
}

// Dropped when there is no popup. userData is kept as a bare pointer and must stay valid for as
// long as the callback is set.
void ModelComboBoxBase::setPaintCallback(void* userData, PaintCallback callback)
{
    if (!popup_)
        return;
    if (!callback) {
        popup_->setPaintValue(nullptr);
        return;
    }
    popup_->setPaintValue(
        [userData, callback](wxDC& dc, const wxRect& rect) { callback(userData, dc, rect); });
    Refresh();
}

void ModelComboBoxBase::ShowPopup()
{
    // Taken before the list appears, as hovering changes the selection from then on.
    openedOn_ = currentIndex();
    wxComboCtrl::ShowPopup();
}

void ModelComboBoxBase::HidePopup(bool generateEvent)
{
    ModelGrid* grid = popup_ ? popup_->grid() : nullptr;
    // The pointer's hover moved the grid's selection; the library hands the
    // popup's text to the field as it closes, which would choose the item
    // that happened to be under the pointer.
    if (grid && IsPopupShown() && !popup_->isCommitting() && currentIndex() != openedOn_) {
        Model* shown = grid->model();
        if (openedOn_.isValid() && shown)
            grid->setSelection(ModelSelection(openedOn_));
        else
            grid->clearSelection();
    }
    wxComboCtrl::HidePopup(generateEvent);
}

void ModelComboBoxBase::moveCurrent(int delta)
{
    ModelGrid* grid = popup_ ? popup_->grid() : nullptr;
    Model* shown = grid ? grid->model() : nullptr;
    if (!shown)
        return;
    // The early return also protects the clamp, whose upper bound would otherwise be -1, below its
    // lower one. With 10 rows, row 8 moved by 3 gives 11 and is held to 9.
    const int rows = grid->rowCount();
    if (rows <= 0)
        return;
    const int row = std::clamp(currentIndex().row() + delta, 0, rows - 1);
    setCurrentIndex(shown->index(row, displayColumn_));
}

void ModelComboBoxBase::nextWrapping()
{
    ModelGrid* grid = popup_ ? popup_->grid() : nullptr;
    Model* shown = grid ? grid->model() : nullptr;
    if (!shown || grid->rowCount() <= 0)
        return;
    // With 10 rows, row 9 goes to 0 and row 4 to 5. A single row leads back to itself, and
    // syncCurrent then tells nothing.
    if (currentIndex().row() == grid->rowCount() - 1)
        setCurrentIndex(shown->index(0, displayColumn_));
    else
        moveCurrent(1);
}

// Events ------------------------------------------------------------------------

void ModelComboBoxBase::onKeyDown(wxKeyEvent& event)
{
    // Keys handled here are not skipped, so the library's own handling of them does not run.
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (popup_) {
            popup_->choose(currentIndex());
            // With the list open, Enter records the choice, leaves the list open and emits no
            // enterPressed.
            if (IsPopupShown()) {
                // Chosen: closing the list keeps it.
                openedOn_ = currentIndex();
                return;
            }
        }
        enterPressed.emit();
        return;
    case WXK_UP:
        moveCurrent(-1);
        return;
    case WXK_DOWN:
        moveCurrent(1);
        return;
    default:
        event.Skip();
        return;
    }
}

int& ModelComboBoxBase::wheelRemainder()
{
    static int remainder = 0;
    return remainder;
}

void ModelComboBoxBase::onWheel(wxMouseEvent& event)
{
    if (popup_ && IsPopupShown()) {
        popup_->scrollByWheel(event.GetWheelRotation(), event.GetWheelDelta());
        return;
    }
    const int steps = wheelSteps(wheelRemainder(), event.GetWheelRotation(), event.GetWheelDelta());
    // Negated: a positive step count moves towards row 0.
    if (steps != 0)
        moveCurrent(-steps);
}

void ModelComboBoxBase::onEnter(wxCommandEvent&)
{
    // The field takes Enter for itself, so when nobody listens it moves the focus on, as Tab
    // would.
    if (enterPressed.hasConnections())
        enterPressed.emit();
    else
        Navigate(wxNavigationKeyEvent::IsForward);
}

// Face -------------------------------------------------------------------------

int ModelComboBoxBase::faceState() const
{
    return comboFaceState(*this, IsPopupShown());
}

void ModelComboBoxBase::paintFace(wxDC& dc)
{
    const ComboFaceColours colours =
        comboFaceColours(faceState(), IsEnabled(), GetBackgroundColour(), GetForegroundColour(),
                         [](int entry) { return systemColour(entry); });
    const bool bordered = (GetWindowStyleFlag() & wxBORDER_MASK) != wxBORDER_NONE;
    ComboFaceContent content;
    content.size = GetClientSize();
    content.text = GetValue();
    content.textColour = colours.text;
    content.buttonWidth = GetButtonSize().x;
    content.bordered = bordered;
    // Drawn in full first, so the early returns below still leave a complete face with plain text.
    drawComboFace(dc, colours, GetFont(), content);

    ModelGrid* grid = popup_ ? popup_->grid() : nullptr;
    const ModelIndex current = currentIndex();
    if (!usesCellRenderer_ || !grid || !current.isValid())
        return;
    // The renderer draws the current item again over the text area.
    wxRect area(wxPoint(0, 0), content.size);
    // Held to the area's own width: a 17 pixel button in a 15 pixel client area leaves 0, not -2,
    // and the drawing stops at the empty check.
    area.width -= std::min(content.buttonWidth, area.width);
    if (bordered)
        area.Deflate(1);
    if (area.IsEmpty())
        return;
    // State 0 rather than the grid's cell state, so the item does not look selected on the face.
    GridCellRenderInfo info(grid, &dc, area, current.row(), displayColumn_, 0);
    info.text = text();
    info.textColour = colours.text;
    info.background = colours.face;
    dc.SetTextForeground(colours.text);
    // Keeps the renderer off the button and the border; the clipping ends with the scope.
    wxDCClipper clip(dc, area);
    grid->cellRenderer().drawContent(info, kFaceCellParts);
}

void ModelComboBoxBase::onPaint(wxPaintEvent&)
{
    // A paint handler has to create this even if it draws nothing, or some platforms keep asking
    // for a repaint.
    wxPaintDC dc(this);
    paintFace(dc);
}

// ModelComboBox -------------------------------------------------------------------

ModelComboBox::ModelComboBox(wxWindow* parent, long style) : ModelComboBoxBase(parent, style)
{
    setPopup(new ModelGridComboPopup(this));
    Refresh();
}

bool ModelComboBox::SetFont(const wxFont& font)
{
    const bool changed = ModelComboBoxBase::SetFont(font);
    // setPopup accepts other popup types, and the base popup class has no SetFont.
    if (auto* list = dynamic_cast<ModelGridComboPopup*>(popup()))
        list->SetFont(font);
    return changed;
}

} // namespace korr::gui::wx
