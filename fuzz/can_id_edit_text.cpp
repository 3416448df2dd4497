// Arbitrary bytes as the committed text of a CAN identifier edit, read in
// every display form from a standard, an extended and no identifier: reading
// never crashes nor throws, and what it gives is a valid identifier word (no
// bits above 29, a standard one within 11 bits, none only where allowed)
// whose own text reads back to it.
#include "core/foundation/base/String.h"
#include "core/ports/CanPort.h"
#include "gui/widgets/CanIdEdit.h"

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
    using korr::gui::wx::CanIdEdit;
    using korr::gui::wx::readCanIdEditText;
    const korr::String text =
        korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::uint8_t options : {0, 1, 2, 3}) {
        for (const std::uint32_t current : {0x123u, 0x20000123u, CanIdEdit::kNone}) {
            for (const bool allowExtended : {false, true}) {
                for (const bool allowNone : {false, true}) {
                    const auto id =
                        readCanIdEditText(text, current, options, allowExtended, allowNone);
                    if (!id)
                        continue;
                    if (*id == CanIdEdit::kNone) {
                        require(allowNone && text.empty());
                        continue;
                    }
                    require((*id & 0xC0000000u) == 0);
                    if (!(*id & CanIdEdit::kExtended))
                        require(*id <= 0x7FF);
                    else
                        require(allowExtended);
                    const auto again = readCanIdEditText(korr::formatCanId(*id, options), *id,
                                                         options, allowExtended, allowNone);
                    require(again && *again == *id);
                }
            }
        }
    }
    return 0;
}
