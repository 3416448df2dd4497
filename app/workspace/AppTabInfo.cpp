/*
 * Defines the defaulted constructor and destructor of AppTabInfo out of line.
 */
#include "app/workspace/AppTabInfo.h"

AppTabInfo::AppTabInfo() = default;

AppTabInfo::~AppTabInfo() = default;
