// Shared precompiled header. Only headers that nearly every translation unit
// includes anyway belong here; adding one rebuilds everything.
#pragma once
#ifdef __cplusplus
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>
#endif
