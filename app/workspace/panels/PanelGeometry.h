#pragma once
// The archive forms of a panel's size and position in the page layouts: a
// size as the values "width" and "height", a position as "x" and "y"; a
// binary archive holds the two as plain integers in that order, without
// names. A text archive without a value leaves that value as it was.
class wxPoint;
class wxSize;

namespace korr {
class Archive;
}

namespace txcore {

void transferSize(korr::Archive& archive, wxSize& size);
void transferPosition(korr::Archive& archive, wxPoint& position);

} // namespace txcore
