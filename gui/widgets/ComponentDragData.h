#pragma once
// korr::gui::wx::ComponentDragData: the names of definition items dragged
// or copied between the program's lists, under a format of the list kind:
// UTF-8 text, one name a line. What arrives from elsewhere is read to at
// most kMaxNames names of at most kMaxNameLength characters, without
// control characters (other names are left out). Main thread only.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <vector>
#include <wx/dataobj.h>

namespace korr::gui::wx {

// The format of definition items picked from the program's object lists
// (what the calibration editors copy and the logging lists paste).
inline constexpr const char* kComponentDragFormat = "{010B3E9C-35B5-46ee-BE6B-C8B26915C893}";

class ComponentDragData : public wxCustomDataObject
{
public:
    static constexpr std::size_t kMaxNames = 10000;
    static constexpr std::size_t kMaxNameLength = 1024;

    ComponentDragData(const char* format, const std::vector<String>& names = {});
    std::vector<String> names() const;
};

} // namespace korr::gui::wx
