#pragma once
// korr::gui::wx::FileAddressBarDropWindow: the path bar's drop-down list of
// the surrounding folders, a transient frame holding one model grid. It
// shows at most twelve rows without scrolling and never takes the focus: the
// bar's keys reach it through the frame's filter. While shown, Up and Down
// move the current row by one, Page Up and Page Down by ten (clamped to the
// list; with no selection a move down starts at the first row, a move up at
// the last), Return and keypad Enter accept, Escape and Cancel dismiss, Tab
// dismisses and goes on; other keys are swallowed. The pointer over the list
// selects the row under it; releasing the left button there accepts that
// row. Accepting emits `activated` with the row's index and dismisses the
// window. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "core/models/model/ModelIndex.h"
#include "gui/widgets/TransientFrame.h"

class wxKeyEvent;
class wxMouseEvent;

namespace korr {
class Model;
}
namespace korr::ui {
class IGridCellRenderer;
}

namespace korr::gui::wx {

class ModelGrid;

class FileAddressBarDropWindow : public TransientFrame
{
public:
    static constexpr int kMaxVisibleRows = 12;
    static constexpr int kPageRows = 10;

    explicit FileAddressBarDropWindow(wxWindow* parent);

    void setModel(Model* model, ui::IGridCellRenderer* renderer);
    ModelGrid* grid() const { return grid_; }
    // min(max(rows, 1), 12) rows and the 4 pixels of the frame.
    int preferredHeight() const;
    int rowHeight() const { return rowHeight_; }
    int hoveredRow() const { return hoveredRow_; }
    // The row of the current index; -1 for none.
    int currentRow() const;
    // Moves the current row (see above).
    void moveCurrent(int delta);
    // Emits activated for the current (or hovered) row and dismisses.
    void accept();

    int onFilteredMouse(wxMouseEvent& event) override;
    int onFilteredKeyDown(wxKeyEvent& event) override;

    Signal<ModelIndex> activated;

private:
    ModelGrid* grid_ = nullptr;
    int hoveredRow_ = -1;
    ModelIndex current_;
    int rowHeight_ = 0;
};

} // namespace korr::gui::wx
