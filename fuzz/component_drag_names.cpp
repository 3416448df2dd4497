// Arbitrary bytes as the drag data another program hands the option lists:
// the names read are never empty, never longer than the bound, never more
// than the bound, and a list written from them reads back the same.
#include "app/editors/VdfItemGrid.h"
#include "fuzz/WxFuzzSetup.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    txcore::ComponentDragData dropped("{D162E97F-8C18-43e0-B296-1111770E0065}");
    dropped.SetData(size, data);
    const std::vector<korr::String> names = dropped.names();
    fuzzwx::require(names.size() <= txcore::ComponentDragData::kMaxNames);
    for (const korr::String& name : names)
        fuzzwx::require(!name.empty() &&
                        name.length() <= txcore::ComponentDragData::kMaxNameLength);
    for (const korr::String& name : names)
        for (wxUniChar c : name)
            fuzzwx::require(c.GetValue() >= 0x20);
    txcore::ComponentDragData again("{D162E97F-8C18-43e0-B296-1111770E0065}", names);
    fuzzwx::require(again.names() == names);
    return 0;
}
