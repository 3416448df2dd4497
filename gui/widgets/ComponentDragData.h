#pragma once
// korr::gui::wx::ComponentDragData: the names of definition items dragged
// or copied between the program's lists, under a format of the list kind:
// UTF-8 text, one name a line. What arrives from elsewhere is read to at
// most kMaxNames names of at most kMaxNameLength characters, without
// control characters (other names are left out).
//
// A drag of the view catalogue collects names of more than one kind (the
// channels and the options of the entries dragged): addNames appends to the
// names of the object's own format, or keeps the names of any other format
// beside them for the drop targets of this process (namesFor). Only the own
// format travels through the toolkit's data transfer. Main thread only.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <string>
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

    // The object's own format id, as given.
    const std::string& formatId() const { return format_; }
    // Appends the names under the format id (bounded as names() is).
    void addNames(const char* format, const std::vector<String>& names);
    // The names under the format id; false, the list untouched, when the
    // object carries none of that format.
    bool namesFor(const char* format, std::vector<String>& names) const;

private:
    struct OtherFormat
    {
        std::string format;
        std::vector<String> names;
    };
    std::string format_;
    std::vector<OtherFormat> others_;
};

} // namespace korr::gui::wx
