#include "app/workspace/panels/PanelGeometry.h"

#include "core/foundation/archive/Archive.h"

#include <cstdint>
#include <wx/gdicmn.h>

namespace txcore {

namespace {

void transferPair(korr::Archive& archive, const wchar_t* first, int& a, const wchar_t* second,
                  int& b)
{
    std::int32_t one = a;
    std::int32_t two = b;
    if (archive.binary()) {
        korr::transfer(archive, one);
        korr::transfer(archive, two);
    } else {
        korr::transferAttribute(archive, first, one);
        korr::transferAttribute(archive, second, two);
    }
    if (archive.loading()) {
        a = one;
        b = two;
    }
}

} // namespace

void transferSize(korr::Archive& archive, wxSize& size)
{
    transferPair(archive, L"width", size.x, L"height", size.y);
}

void transferPosition(korr::Archive& archive, wxPoint& position)
{
    transferPair(archive, L"x", position.x, L"y", position.y);
}

} // namespace txcore
