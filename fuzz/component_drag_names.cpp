// Arbitrary bytes as the drag data of definition item names another program
// hands the program's lists: the names read are never empty, never longer
// than the bound, never more than the bound, and a list written from them
// reads back the same.
#include "fuzz/WxFuzzSetup.h"
#include "gui/widgets/ComponentDragData.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korr::gui::wx::ComponentDragData dropped("{D162E97F-8C18-43e0-B296-1111770E0065}");
    dropped.SetData(size, data);
    const std::vector<korr::String> names = dropped.names();
    fuzzwx::require(names.size() <= korr::gui::wx::ComponentDragData::kMaxNames);
    for (const korr::String& name : names)
        fuzzwx::require(!name.empty() &&
                        name.length() <= korr::gui::wx::ComponentDragData::kMaxNameLength);
    for (const korr::String& name : names)
        for (wxUniChar c : name)
            fuzzwx::require(c.GetValue() >= 0x20);
    korr::gui::wx::ComponentDragData again("{D162E97F-8C18-43e0-B296-1111770E0065}", names);
    fuzzwx::require(again.names() == names);
    return 0;
}
