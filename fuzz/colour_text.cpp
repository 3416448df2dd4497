// Arbitrary bytes, read as UTF-8 text, as the text form of a smart colour
// (a literal, "Group/Entry" or a bare entry name): parse never crashes nor
// throws; a text that reads gives a colour whose text reads back to the same
// source and value; one that does not leaves the colour unset, its default
// kept.
#include "core/foundation/base/String.h"
#include "core/foundation/ui/ColourScheme.h"
#include "core/foundation/ui/SmartColour.h"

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
    // One preference entry, so that the Preferences group is searched too.
    static SmartColour setting(korr::ColourRgba{1, 2, 3, 255});
    static const bool published = (addPreferenceColour(setting, korr::String("Fuzz")), true);
    (void)published;

    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    SmartColour colour(korr::ColourRgba{9, 9, 9, 9});
    if (colour.parse(text)) {
        require(colour.isSet());
        SmartColour again;
        require(again.parse(colour.qualifiedName()));
        require(again.source() == colour.source() && again.colour() == colour.colour());
    } else {
        require(!colour.isSet() && colour.colour() == korr::ColourRgba{});
        require(colour.defaultColour() == (korr::ColourRgba{9, 9, 9, 9}));
    }
    return 0;
}
