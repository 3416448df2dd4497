/*
 * Cuts pointer motion into multiples of 5 on each axis and holds back steps that only repay
 * refused travel. After start, each next gives the step to try, and settle then reports how far
 * the area really went. The debt settle records is read by the following next.
 */
#include "app/docking/model/SelectionMoveSteps.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace txcore {

namespace {

int stepSaturated(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// One axis of next.
int stepAxis(int position, int& last, int& debt)
{
    const std::int64_t raw = std::int64_t(position) - last;
    std::int64_t step = raw / SelectionMoveSteps::kStep * SelectionMoveSteps::kStep;
    last = stepSaturated(last + step);
    if (raw >= SelectionMoveSteps::kStep && debt < 0) {
        // A debt of -20 and a step of 10 leave -10 and no move; a further step of 15 clears it and
        // moves 5.
        if (step < -std::int64_t(debt)) {
            debt = stepSaturated(debt + step);
            step = 0;
        } else {
            step += debt;
            debt = 0;
        }
    }
    return stepSaturated(step);
}

} // namespace

void SelectionMoveSteps::start(int x, int y)
{
    lastX_ = x;
    lastY_ = y;
    debtX_ = 0;
    debtY_ = 0;
}

void SelectionMoveSteps::next(int x, int y, int& stepX, int& stepY)
{
    stepX = stepAxis(x, lastX_, debtX_);
    stepY = stepAxis(y, lastY_, debtY_);
}

void SelectionMoveSteps::settle(int askedX, int askedY, int movedX, int movedY)
{
    debtX_ = stepSaturated(std::int64_t(debtX_) + askedX - movedX);
    debtY_ = stepSaturated(std::int64_t(debtY_) + askedY - movedY);
}

} // namespace txcore
