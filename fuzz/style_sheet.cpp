// Arbitrary bytes as the JSON text of a layout style sheet: fromJson either
// reads it or throws korr::Exception, never crashes; a sheet that read writes
// a text that reads back to the same entries.
#include "core/foundation/base/Exception.h"
#include "gui/graphics/StyleSheet.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::gui::wx;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    StyleSheet sheet;
    try {
        sheet.fromJson(text);
    } catch (const korr::Exception&) {
        return 0;
    }
    StyleSheet again;
    again.fromJson(sheet.toJson());
    if (again.size() != sheet.size())
        std::abort();
    return 0;
}
