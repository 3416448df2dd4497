#pragma once
// How the test suites print a DockRect: "(x, y, width, height)".
#include "app/docking/model/DockGeometry.h"

#include <ostream>

namespace txcore {

inline std::ostream& operator<<(std::ostream& out, const DockRect& r)
{
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

} // namespace txcore
