# Headers of the shared precompiled header: the standard headers the
# project's headers include most, and the toolkit's string, which every
# layer uses. Each is parsed once per build instead of once per batch and per
# header check; changing the list rebuilds all.
set(KORR_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint>
    <cstring> <deque> <functional> <list> <map> <memory> <mutex> <optional>
    <set> <span> <sstream> <string> <string_view> <thread> <unordered_map>
    <utility> <vector>
    <wx/string.h>)
# Added for test programs.
set(KORR_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
# Added for the toolkit and application layers (gui/, app/): the toolkit
# headers their headers include most, which every header check there and
# most of their batches would otherwise parse again.
set(KORR_GUI_PCH_HEADERS
    <wx/weakref.h> <wx/gdicmn.h> <wx/colour.h> <wx/bitmap.h> <wx/event.h>
    <wx/window.h> <wx/frame.h> <wx/font.h> <wx/timer.h> <wx/panel.h>
    <wx/dialog.h> <wx/sizer.h> <wx/image.h>)
