# Headers of the shared precompiled header. Only headers that nearly every
# translation unit includes anyway belong here; changing the list rebuilds all.
set(KORR_PCH_HEADERS
    <algorithm> <atomic> <cstdint> <cstring> <functional> <list> <map> <memory>
    <mutex> <sstream> <string> <string_view> <utility> <vector>
    <wx/string.h>)
# Added for test programs.
set(KORR_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
