// The windows of the docking framework are built on the component tree of
// app/docking/model; this unit keeps the library non-empty until they land.
#include "app/docking/model/DockComponent.h"

namespace txcore {
namespace {
[[maybe_unused]] constexpr int kDockingWindowsUnit = 0;
} // namespace
} // namespace txcore
