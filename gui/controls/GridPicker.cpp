/*
 * Keeps one chosen model index and routes keys, wheel and clicks to whichever part is active: the
 * pop-up grid, the completion list or the closed control. Choices are made in select or, from the
 * pop-up's grid, in acceptGridSelection; both ask the validator, close the lists, store the index
 * and only then report it. The stored index belongs to the grid's root model, while the grid
 * counts rows of the model it shows, so step maps between the two. setGrid has to supply a grid
 * before the pop-up can open, and it also feeds the completion list.
 */
#include "gui/controls/GridPicker.h"

#include "core/models/model/Model.h"
#include "core/models/model/ModelSelection.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/ComboSearch.h"
#include "gui/grids/AbstractModelGrid.h"
#include "gui/grids/GridViewport.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownPlacement.h"
#include "gui/widgets/TransientWindow.h"

#include <algorithm>
#include <wx/cursor.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

GridPicker::GridPicker(wxWindow* parent, long style) : Panel(parent, style | wxWANTS_CHARS)
{
    setBackgroundSmartColour(SmartColour(int(wxSYS_COLOUR_WINDOW)));

    innerPanel_ = new Panel(this, wxBORDER_NONE | wxWANTS_CHARS);
    innerPanel_->setBackgroundSmartColour(SmartColour(int(wxSYS_COLOUR_WINDOW)));
    button_ = new Button(this, String("..."));
    button_->SetMinSize(FromDIP(wxSize(kButtonSize, kButtonSize)));

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(innerPanel_, 1, wxEXPAND);
    sizer->Add(button_, 0, wxEXPAND);
    SetSizer(sizer);

    button_->clicked.connect(this, [this] { openPopup(); });

    auto* window = new TransientWindow(this, this);
    // The focus stays in the control while the pop-up is open.
    window->setFocusRoot(this);
    popup_.reset(window);
    completion_ = std::make_unique<AutoCompleteHandler>(this);
    completion_->accepted.connect(this, [this](const ModelIndex& index) { pick(index); });

    // Key events do not climb from a child window to its parent, so each window that may hold the
    // focus is bound; setDisplayWindow does the same for its window.
    bindInput(this);
    bindInput(innerPanel_);
    bindInput(button_);
    innerPanel_->Bind(wxEVT_LEFT_DOWN, &GridPicker::onInnerClick, this);
    Bind(wxEVT_NAVIGATION_KEY, &GridPicker::onNavigationKey, this);
}

GridPicker::~GridPicker()
{
    // From here on completion_ is null, which closeCompletions and isCompletionShown allow for.
    // The grid needs no Destroy of its own, being a child of the pop-up since setGrid.
    completion_.reset();
    closePopup();
    popup_.reset();
    selectionValidator_ = nullptr;
    currentIndex_ = ModelIndex();
}

void GridPicker::bindInput(wxWindow* window)
{
    window->Bind(wxEVT_KEY_DOWN, &GridPicker::onControlKeyEvent, this);
    window->Bind(wxEVT_MOUSEWHEEL, &GridPicker::onWheel, this);
}

void GridPicker::onControlKeyEvent(wxKeyEvent& event)
{
    // The answer is dropped because wx learns from event.Skip, not from a return value, whether to
    // go on with the key.
    onControlKey(event);
}

void GridPicker::onGridKeyEvent(wxKeyEvent& event)
{
    onPopupKey(event);
}

void GridPicker::pick(const ModelIndex& index)
{
    select(index);
}

bool GridPicker::allows(const ModelIndex& index)
{
    // Without a validator every index is allowed. A validator must also cope with an invalid
    // index, since selectByText passes one to clear the choice.
    return !selectionValidator_ || selectionValidator_(*this, index);
}

bool GridPicker::select(const ModelIndex& index)
{
    // The current item is not put to the validator again: choosing it just closes the lists.
    if (index != currentIndex_ && !allows(index))
        return false;
    // The lists close before the signal goes out, so a receiver finds the control closed and may
    // open it again.
    closeCompletions();
    closePopup();
    if (index != currentIndex_) {
        currentIndex_ = index;
        emitCurrentChanged(index);
    }
    return true;
}

void GridPicker::setCurrentIndex(const ModelIndex& index)
{
    // Neither the validator nor an open pop-up's selection is touched; the grid takes over the
    // index the next time openPopup runs.
    currentIndex_ = index;
}

void GridPicker::openPopup()
{
    TransientWindow* window = popup_.get();
    if (!grid_ || !window || window->isPoppedUp())
        return;
    innerPanel_->SetFocus();
    ModelSelection chosen;
    // Without a choice the empty selection clears what the grid had selected before, and the first
    // arrow key then lands on row 0.
    if (currentIndex_.isValid())
        chosen.add(currentIndex_);
    grid_->scrollToRootSelection(chosen);
    grid_->setRootSelection(chosen);

    const wxRect anchor = GetScreenRect();
    // The placement decides the position and the height; its width is replaced by the control's
    // just below.
    placeDropDown(window, completion_->heightFor(*grid_), anchor);
    // As wide as the control, where the placement put it.
    const wxRect placed = window->GetRect();
    window->SetSize(placed.x, placed.y, anchor.width, placed.height);
    window->Layout();

    SetFocus();
    grid_->invalidateLayout();
    window->popup();
    grid_->SetCursor(wxCursor(wxCURSOR_ARROW));
    if (grid_->viewport())
        grid_->viewport()->SetCursor(wxCursor(wxCURSOR_ARROW));
}

void GridPicker::step(int rows)
{
    if (!grid_ || grid_->rowCount() == 0)
        return;
    Model* shown = grid_->model();
    // Row -1 stands for no choice, so a step of 1 gives 0, the first row; a step of -1 gives -2,
    // which is clamped to 0 as well. In a grid of 5 rows, row 3 plus 4 is clamped to 4, and a
    // further step down changes nothing.
    int row = -1;
    if (shown && currentIndex_.isValid())
        row = shown->mapFromRoot(currentIndex_).row();
    const int next = std::clamp(row + rows, 0, grid_->rowCount() - 1);
    if (next != row)
        select(grid_->rootIndexOf(next, 0));
}

void GridPicker::selectByText(const String& text)
{
    Model* root = rootModel();
    const String current =
        root && currentIndex_.isValid() ? root->text(currentIndex_, DisplayRole) : String();
    // If several rows share a text, the current one stays chosen instead of jumping to the first.
    // An empty text with no choice also ends here.
    if (current == text)
        return;
    // With no grid there is no row to find, so a text that is not empty clears the choice.
    if (!grid_) {
        select(ModelIndex());
        return;
    }
    const int rows = grid_->rowCount();
    int found = -1;
    for (int row = 0; row < rows && found < 0; ++row) {
        if (grid_->cellText(row, 0) == text)
            found = row;
    }
    // Case is ignored only after the exact pass has failed over all rows. With the rows "ABC" and
    // "abc", the text "abc" therefore finds row 1, not row 0.
    if (found < 0) {
        const String lowered = text.lower();
        for (int row = 0; row < rows && found < 0; ++row) {
            if (grid_->cellText(row, 0).lower() == lowered)
                found = row;
        }
    }
    select(found >= 0 ? grid_->rootIndexOf(found, 0) : ModelIndex());
}

void GridPicker::showCompletions(const String& text)
{
    completion_->show(text, GetScreenRect());
}

void GridPicker::enableTabNavigation()
{
    tabNavigates_ = true;
}

void GridPicker::emitCurrentChanged(const ModelIndex& index)
{
    currentChanged(index);
}

bool GridPicker::Show(bool show)
{
    if (!show) {
        closeCompletions();
        closePopup();
    }
    return Panel::Show(show);
}

void GridPicker::setGrid(AbstractModelGrid* grid)
{
    TransientWindow* window = popup_.get();
    if (!window || grid == grid_)
        return;
    if (grid_) {
        // A pop-up without its grid would stay open with nothing to show or
        // scroll.
        closePopup();
        // The handlers come off before Destroy, so nothing the old grid sends on its way out
        // reaches the picker.
        grid_->Unbind(wxEVT_KEY_DOWN, &GridPicker::onGridKeyEvent, this);
        grid_->rootActivated.disconnect(this);
        grid_->modelChanged.disconnect(this);
        grid_->Destroy();
        grid_ = nullptr;
    }
    // SetSizer deletes the sizer it replaces, so each new grid gets a fresh one.
    window->SetSizer(nullptr);
    if (!grid) {
        completion_->setSourceModel(nullptr);
        return;
    }
    // Has to be set before the completion source is taken below, as rootModel reads grid_.
    grid_ = grid;
    grid->Reparent(window);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND, 0);
    window->SetSizer(sizer);
    // A choice is a row.
    grid->setSelectionUnit(1);
    grid->rootActivated.connect(this, [this] { acceptGridSelection(); });
    // The completion list offers what the grid shows, also after a new model.
    grid->modelChanged.connect(this, [this] { completion_->setSourceModel(rootModel()); });
    grid->Bind(wxEVT_KEY_DOWN, &GridPicker::onGridKeyEvent, this);
    completion_->setSourceModel(rootModel());
    completion_->setCellRenderer(&grid->cellRenderer());
}

void GridPicker::setDisplayWindow(wxWindow* window)
{
    if (window == displayWindow_)
        return;
    wxSizer* sizer = innerPanel_->GetSizer();
    // The old window leaves the sizer before it is destroyed. The sizer itself stays for the next
    // window, and a null argument ends with an empty inner panel.
    if (displayWindow_) {
        if (sizer)
            sizer->Detach(displayWindow_);
        displayWindow_->Destroy();
        displayWindow_ = nullptr;
    }
    if (window) {
        if (!sizer) {
            sizer = new wxBoxSizer(wxHORIZONTAL);
            innerPanel_->SetSizer(sizer);
        }
        window->Reparent(innerPanel_);
        window->SetFont(GetFont());
        sizer->Add(window, 0, wxEXPAND);
        bindInput(window);
        window->Bind(wxEVT_LEFT_DOWN, &GridPicker::onInnerClick, this);
        displayWindow_ = window;
    }
    innerPanel_->Layout();
    Layout();
}

void GridPicker::closePopup()
{
    if (TransientWindow* window = popup_.get())
        window->dismiss();
}

void GridPicker::closeCompletions()
{
    if (completion_ && completion_->isShown())
        completion_->hide();
}

void GridPicker::acceptGridSelection()
{
    if (!grid_)
        return;
    const ModelSelection& selected = grid_->selection();
    // Only the row of the first selected entry counts. Column 0 is used here as in step and
    // selectByText, so that indexes of the same row compare equal.
    const ModelIndex chosen =
        selected.isEmpty() ? ModelIndex() : grid_->rootIndexOf(selected.first().row(), 0);
    // Nothing selected chooses nothing (the choice is not cleared unseen); a
    // refused choice keeps the pop-up open for another one.
    if (!chosen.isValid()) {
        closePopup();
        return;
    }
    // Unlike select, this asks the validator even about the current item, because accepting it
    // reports it again.
    if (!allows(chosen))
        return;
    closeCompletions();
    closePopup();
    // Chosen again from the grid, the current item is reported again.
    currentIndex_ = chosen;
    emitCurrentChanged(chosen);
}

void GridPicker::setNearestMatch(bool on)
{
    completion_->setNearestMatch(on);
}

void GridPicker::setSkipFilter(std::function<bool(const ModelIndex&)> filter)
{
    completion_->setSkipFilter(std::move(filter));
}

void GridPicker::setCompletionModel(Model* model)
{
    // The source lasts until the next setGrid or model change of the grid, both of which put the
    // grid's root model back. Set it after the grid.
    completion_->setSourceModel(model);
}

void GridPicker::setCompletionRenderer(ui::IGridCellRenderer* renderer)
{
    // setGrid replaces this with the grid's own renderer, so a special one is to be set after the
    // grid.
    completion_->setCellRenderer(renderer);
}

bool GridPicker::isCompletionShown() const
{
    return completion_ && completion_->isShown();
}

void GridPicker::acceptCompletion()
{
    completion_->accept();
}

bool GridPicker::isPopupShown() const
{
    TransientWindow* window = popup_.get();
    return window && window->isPoppedUp();
}

bool GridPicker::onControlKey(wxKeyEvent& event)
{
    // The pop-up comes first, then the completion list; the keys below apply only while both are
    // closed.
    if (isPopupShown())
        return onPopupKey(event);
    if (isCompletionShown())
        return completion_->onKeyDown(event);
    switch (event.GetKeyCode()) {
    case WXK_UP:
    case WXK_DOWN:
        if (!grid_)
            break;
        // Opening selects the current row and the move then goes on from it: with row 4 chosen,
        // Down opens the pop-up on row 5. The choice itself stays at 4 until the selection is
        // accepted.
        openPopup();
        movePopupSelection(event.GetKeyCode() == WXK_UP ? -1 : 1);
        return true;
    case WXK_F4:
        openPopup();
        return true;
    case WXK_TAB:
        if (!tabNavigates_)
            break;
        // FromTab marks the move as coming from Tab, which is what onNavigationKey tests to tell
        // it from an arrow key.
        Navigate((event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                    : wxNavigationKeyEvent::IsForward) |
                 wxNavigationKeyEvent::FromTab);
        return true;
    default:
        break;
    }
    event.Skip();
    return false;
}

bool GridPicker::onPopupKey(wxKeyEvent& event)
{
    if (!grid_) {
        event.Skip();
        return false;
    }
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        acceptGridSelection();
        return true;
    case WXK_ESCAPE:
    case WXK_CANCEL:
        closePopup();
        return true;
    case WXK_UP:
        movePopupSelection(-1);
        return true;
    case WXK_DOWN:
        movePopupSelection(1);
        return true;
    case WXK_PAGEUP:
        movePopupSelection(-kPageRows);
        return true;
    case WXK_PAGEDOWN:
        movePopupSelection(kPageRows);
        return true;
    case WXK_HOME:
        // Moving by the full row count overshoots on purpose and relies on the clamp: of 30 rows,
        // row 12 goes to -18 and so to 0, and End goes to 42 and so to 29.
        movePopupSelection(-grid_->rowCount());
        return true;
    case WXK_END:
        movePopupSelection(grid_->rowCount());
        return true;
    case WXK_LEFT:
    case WXK_RIGHT: {
        const ModelSelection& selected = grid_->selection();
        // Left and Right count as used even with nothing selected, so they do not reach the grid's
        // own key handling.
        if (!selected.isEmpty())
            grid_->expandByKey(selected.first(), event.GetKeyCode() == WXK_RIGHT);
        return true;
    }
    default:
        event.Skip();
        return false;
    }
}

void GridPicker::movePopupSelection(int rows)
{
    if (!grid_)
        return;
    const int count = grid_->rowCount();
    if (count == 0)
        return;
    // The new row is worked out before setSelection, as the reference looks at the selection that
    // call replaces. Only the grid's selection moves; currentIndex_ stays.
    const ModelSelection& selected = grid_->selection();
    const int row =
        selected.isEmpty() ? 0 : std::clamp(selected.first().row() + rows, 0, count - 1);
    grid_->setSelection(ModelSelection(grid_->makeCellIndex(row, AbstractGrid::kWholeRow)));
    grid_->ensureCurrentVisible();
}

void GridPicker::onNavigationKey(wxNavigationKeyEvent& event)
{
    // Arrow keys can arrive as navigation events instead of key events. While the pop-up is shown
    // they move its selection, not the focus; Tab still passes on.
    if (isPopupShown() && !event.IsFromTab()) {
        movePopupSelection(event.GetDirection() ? 1 : -1);
        return;
    }
    event.Skip();
}

void GridPicker::onWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    const int steps = wheelSteps(wheelRemainder_, event.GetWheelRotation(), event.GetWheelDelta());
    if (steps == 0)
        return;
    // A shown pop-up implies a grid: openPopup refuses to open without one and setGrid closes the
    // pop-up before letting go of it. Turning away from the user gives positive steps, hence the
    // minus signs.
    if (isCompletionShown())
        completion_->scrollLines(-steps);
    else if (isPopupShown())
        grid_->ScrollLines(-steps);
    else
        step(-steps);
}

void GridPicker::onInnerClick(wxMouseEvent& event)
{
    // Skipped so that the clicked window still does its normal work for a press, such as taking
    // the focus.
    event.Skip();
    if (!isPopupShown())
        openPopup();
}

Model* GridPicker::rootModel() const
{
    Model* shown = grid_ ? grid_->model() : nullptr;
    return shown ? shown->rootModel() : nullptr;
}

String GridPicker::rowText(const ModelIndex& index) const
{
    Model* root = rootModel();
    if (!root || !index.isValid())
        return String();
    // An index of another column is moved to column 0 of the same row under the same parent, so
    // this also works below the top level of a tree.
    const ModelIndex cell =
        index.column() == 0 ? index : root->index(index.row(), 0, root->parent(index));
    return root->text(cell, DisplayRole);
}

} // namespace korr::gui::wx
