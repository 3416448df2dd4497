// Arbitrary bytes, read as UTF-8 text, as the text form of a smart gradient
// ("Group/Entry"): parse never crashes nor throws; a text that reads follows
// an entry whose qualified name reads back to the same entry; one that does
// not leaves the unset gradient.
#include "core/foundation/base/String.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SmartGradient.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korr::gui::wx;
    static const bool presets = (addPresetGradients(), true);
    (void)presets;

    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    SmartGradient gradient;
    if (gradient.parse(text)) {
        require(gradient.isSet());
        SmartGradient again;
        require(again.parse(gradient.qualifiedName()));
        require(again.source() == gradient.source());
    } else {
        require(!gradient.isSet() && gradient.gradient() == Gradient());
    }
    return 0;
}
