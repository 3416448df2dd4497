#include "app/docking/AppTabInfo.h"

namespace txcore {

AppTabInfo::AppTabInfo() = default;

AppTabInfo::~AppTabInfo() = default;

} // namespace txcore
