#pragma once
// txcore::SelectionMoveSteps: turns the pointer positions of a drag of a
// placed area's selection into moves in steps of 5 pixels. A motion moves
// the selection by the pointer's travel since the last step, truncated
// toward zero to a multiple of 5; the remainder waits for the next motion.
//
// Travel the area refused (the selection stopped at the left or top edge)
// is kept as a debt per axis and paid back first when the pointer comes back
// by at least one step: after the selection hit an edge, dragging back moves
// it again only once the pointer has returned to where the edge stopped it.
// Only debts toward negative coordinates are paid back this way.
//
// A plain value; positions are those of the area's window. Sums saturate at
// the int range. Main thread only.
namespace txcore {

class SelectionMoveSteps
{
public:
    static constexpr int kStep = 5;

    // A drag starts with the pointer at (x, y); debts are dropped.
    void start(int x, int y);
    // The move the pointer at (x, y) asks of the area, debts paid first;
    // the position up to which the selection has moved advances by it.
    void next(int x, int y, int& stepX, int& stepY);
    // The area moved (movedX, movedY) of the (askedX, askedY) asked for:
    // what it refused becomes debt.
    void settle(int askedX, int askedY, int movedX, int movedY);

    int lastX() const { return lastX_; }
    int lastY() const { return lastY_; }
    int debtX() const { return debtX_; }
    int debtY() const { return debtY_; }

private:
    int lastX_ = 0;
    int lastY_ = 0;
    int debtX_ = 0;
    int debtY_ = 0;
};

} // namespace txcore
