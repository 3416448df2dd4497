// The passcode typed for an engine history log write: any text gives a
// 16-bit passcode or is refused with korr::BadStringConversion, never a
// crash. A refused text is not a plain decimal number; an accepted one is,
// and the passcode is its low 16 bits.
#include "app/installation/windows/EngineHistoryLogDelegate.h"

#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const korr::String text = korr::String::fromUtf8(bytes);
    try {
        const std::uint16_t passcode = txcore::TxEngineHistoryLogDelegate::passcodeOf(text);
        // Accepted: a sign and digits that fit 32 bits.
        const long long value = std::stoll(text.toUtf8());
        if (passcode != static_cast<std::uint16_t>(static_cast<unsigned long long>(value) & 0xFFFF))
            std::abort();
    } catch (const korr::BadStringConversion&) {
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
