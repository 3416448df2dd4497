#pragma once
// korr::gui::wx::GridPicker: a one-line control choosing one item of a list
// or tree. It shows the current item (a display window, or the text field of
// the custom picker) beside a "..." button; the button, a click on the
// control, F4 and Up or Down open a pop-up holding a grid of every item.
// Typing, the arrow keys and the wheel change the choice without opening it.
//
// The choice (`currentIndex`) is an index of the grid's root model. A
// selection validator may refuse a choice: a refused choice changes nothing
// and leaves the pop-up and the completion list as they are. A new choice is
// reported through emitCurrentChanged (signal `currentChanged`); choosing
// the current item again from the pop-up's grid (Enter, double click)
// reports it again, every other way of choosing it reports nothing.
//
// Keys: while the pop-up is shown they drive its grid (Return and keypad
// Enter choose the selected row, Escape closes, Up, Down, Page Up, Page Down,
// Home and End move the selection, Left and Right collapse and expand);
// while the completion list is shown they go to it; else Up and Down open
// the pop-up one row up or down, F4 opens it, and Tab (with
// enableTabNavigation) moves the focus on. The wheel turns whole notches
// (high-resolution wheels' partial deltas add up) into lines of the list or
// the grid while one is shown, else into steps of the choice.
//
// Hiding the control closes the pop-up and the completion list. Main thread
// only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/OwnedPopupRef.h"
#include "gui/widgets/Panel.h"

#include <functional>
#include <memory>

class wxKeyEvent;
class wxMouseEvent;
class wxNavigationKeyEvent;

namespace korr {
class Model;
}

namespace korr::ui {
class IGridCellRenderer;
}

namespace korr::gui::wx {

class AbstractModelGrid;
class AutoCompleteHandler;
class Button;

class GridPicker : public Panel
{
public:
    using SelectionValidator = std::function<bool(GridPicker&, const ModelIndex&)>;

    // The rows Page Up and Page Down move in the pop-up.
    static constexpr int kPageRows = 10;
    // The "..." button's least size (in pixels at 96 dots per inch).
    static constexpr int kButtonSize = 18;

    explicit GridPicker(wxWindow* parent, long style = 0);
    ~GridPicker() override;
    GridPicker(const GridPicker&) = delete;
    GridPicker& operator=(const GridPicker&) = delete;

    // -- virtual operations, in slot order
    // As select; the completion list's choice arrives here.
    virtual void pick(const ModelIndex& index);
    // The rule above; true when the choice was taken.
    virtual bool select(const ModelIndex& index);
    // Stores the choice without any signal.
    virtual void setCurrentIndex(const ModelIndex& index);
    // Only with a grid, and only when the pop-up is not shown.
    virtual void openPopup();
    // Moves the choice by rows of the grid, within its rows.
    virtual void step(int rows);
    // Chooses the first row whose column-0 text is the text (exactly, else
    // ignoring case); no row clears the choice. Nothing for the current
    // item's own text.
    virtual void selectByText(const String& text);
    // The completion list for a text, under the control.
    virtual void showCompletions(const String& text);
    virtual void enableTabNavigation();
    virtual void emitCurrentChanged(const ModelIndex& index);

    // Closes the pop-up and the completion list when the control is hidden.
    bool Show(bool show = true) override;

    // -- non-virtual operations
    // The grid goes into the pop-up; the picker drives it from now on.
    void setGrid(AbstractModelGrid* grid);
    AbstractModelGrid* grid() const { return grid_; }
    // Shown in the inner panel, owned; the one shown before is destroyed.
    void setDisplayWindow(wxWindow* window);
    wxWindow* displayWindow() const { return displayWindow_; }
    void closePopup();
    void closeCompletions();
    // Chooses the first selected row of the pop-up's grid (also the current
    // item again); nothing selected only closes the pop-up.
    void acceptGridSelection();
    void setSelectionValidator(SelectionValidator validator)
    {
        selectionValidator_ = std::move(validator);
    }
    void setNearestMatch(bool on = true);
    void setSkipFilter(std::function<bool(const ModelIndex&)> filter);
    void setCompletionModel(Model* model);
    void setCompletionRenderer(ui::IGridCellRenderer* renderer);
    bool isCompletionShown() const;
    void acceptCompletion();

    const ModelIndex& currentIndex() const { return currentIndex_; }
    bool isPopupShown() const;
    bool tabNavigates() const { return tabNavigates_; }
    int wheelRemainder() const { return wheelRemainder_; }
    Panel* innerPanel() const { return innerPanel_; }
    Button* button() const { return button_; }
    TransientWindow* popup() const { return popup_.get(); }
    AutoCompleteHandler& completion() const { return *completion_; }

    // The key routing of the control (public for tests); true when used.
    bool onControlKey(wxKeyEvent& event);
    // The keys of the pop-up's grid; true when used.
    bool onPopupKey(wxKeyEvent& event);
    void onWheel(wxMouseEvent& event);

    Signal<const ModelIndex&> currentChanged;

protected:
    // The root model of the grid, or null.
    Model* rootModel() const;
    // The column-0 display text of a root index's row.
    String rowText(const ModelIndex& index) const;
    // The pop-up grid's selection moved by rows (row 0 when none).
    void movePopupSelection(int rows);
    // The handlers bound to the control's windows and to the grid.
    void onControlKeyEvent(wxKeyEvent& event);
    void onGridKeyEvent(wxKeyEvent& event);
    void bindInput(wxWindow* window);

private:
    bool allows(const ModelIndex& index);
    void onNavigationKey(wxNavigationKeyEvent& event);
    void onInnerClick(wxMouseEvent& event);

    Panel* innerPanel_ = nullptr;
    Button* button_ = nullptr;
    wxWindow* displayWindow_ = nullptr;
    OwnedPopupRef popup_;
    AbstractModelGrid* grid_ = nullptr;
    std::unique_ptr<AutoCompleteHandler> completion_;
    ModelIndex currentIndex_;
    int wheelRemainder_ = 0;
    SelectionValidator selectionValidator_;
    bool tabNavigates_ = false;
};

} // namespace korr::gui::wx
