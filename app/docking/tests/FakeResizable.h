#pragma once
// A resize target for the handle tests: it keeps a screen rectangle, stops
// at a minimum size with the opposite edge fixed (as a docked window does)
// and records what it is asked.
#include "app/docking/model/IDragResizable.h"

#include <utility>
#include <vector>

namespace txcore::testing {

// Short names for the edges in tables of cases.
namespace edges {
constexpr int T = kDockResizeTop;
constexpr int L = kDockResizeLeft;
constexpr int B = kDockResizeBottom;
constexpr int R = kDockResizeRight;
} // namespace edges

class FakeResizable : public IDragResizable
{
public:
    explicit FakeResizable(const wxRect& start) : rect(start) {}

    void resizeTo(int edges, const wxRect& asked) override
    {
        resizes.emplace_back(edges, asked);
        wxRect next = asked;
        if (next.width < minimum.x) {
            if ((edges & kDockResizeLeft) && !(edges & kDockResizeRight))
                next.x = rect.x + rect.width - minimum.x;
            next.width = minimum.x;
        }
        if (next.height < minimum.y) {
            if ((edges & kDockResizeTop) && !(edges & kDockResizeBottom))
                next.y = rect.y + rect.height - minimum.y;
            next.height = minimum.y;
        }
        rect = next;
    }
    wxRect screenRect() override { return rect; }
    void endResize() override { ++endResizes; }
    wxRect moveHandleRect() override { return moveHandle; }
    bool startMove(int button, const wxPoint& point) override
    {
        moves.emplace_back(button, point);
        return acceptsMove;
    }

    wxRect rect;
    wxSize minimum{1, 1};
    wxRect moveHandle;
    bool acceptsMove = false;
    std::vector<std::pair<int, wxRect>> resizes;
    std::vector<std::pair<int, wxPoint>> moves;
    int endResizes = 0;
};

} // namespace txcore::testing
