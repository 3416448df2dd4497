// Arbitrary bytes as text typed into the number fields: every validator
// judges and repairs it, and the number texts parse it. Nothing crashes or
// hangs; what a validator calls Acceptable parses in its base and lies in its
// limits; a parsed integer's text parses back to the same number.
#include "fuzz/WxFuzzSetup.h"
#include "gui/widgets/AnyIntValidator.h"
#include "gui/widgets/DoubleValidator.h"
#include "gui/widgets/IntValidator.h"
#include "gui/widgets/NumberText.h"
#include "gui/widgets/UIntValidator.h"

#include <cstdint>
#include <cstdlib>

namespace {

using fuzzwx::require;
using korr::String;
using namespace korr::gui::wx;

// Tries the text as signed and as unsigned, independently, so one input may pass through both
// branches. A parsed value is written out and reread, and both must agree. Text that doesn't parse
// is no failure. Base 0 only applies to reading the input: the value is then written and reread in
// base 10.
void checkIntegers(const String& text, int base)
{
    std::int64_t s = 0;
    if (parseSigned(text, base, s)) {
        std::int64_t back = 0;
        require(parseSigned(integerText(s, base == 0 ? 10 : base), base == 0 ? 10 : base, back));
        require(back == s);
    }
    std::uint64_t u = 0;
    if (parseUnsigned(text, base, u)) {
        std::uint64_t back = 0;
        require(parseUnsigned(unsignedText(u, base == 0 ? 10 : base), base == 0 ? 10 : base, back));
        require(back == u);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwx::initialiseGuiLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 1u << 16)
        return 0;
    // The first byte sets the validators and the rest is the text, so one byte of input means
    // empty text. The bit fields overlap: 0x53 gives base 16 twice, a minimum width of 5 and 20
    // for the AnyIntValidator.
    const unsigned options = data[0];
    const String text = String::fromUtf8(reinterpret_cast<const char*>(data) + 1,
                                         reinterpret_cast<const char*>(data) + size);
    int caret = 0;

    IntValidator integer((options & 1) ? 16 : 10);
    integer.setRange(-1000, 1000);
    // Empty text may be Acceptable yet holds no number, so it skips the parse.
    if (integer.validate(text, caret) == Validator::Acceptable && !text.empty()) {
        std::int64_t value = 0;
        require(parseSigned(text, integer.base(), value));
        require(value >= -1000 && value <= 1000);
    }

    UIntValidator unsignedValidator(65535, (options & 2) ? 16 : 10);
    unsignedValidator.setMinWidth(options >> 4);
    String repaired = text;
    unsignedValidator.fixup(repaired);
    // Checks the text as typed and as repaired; a repair that is still not Acceptable passes. The
    // cast gives both list elements one pointer type.
    for (const String* t : {&text, static_cast<const String*>(&repaired)}) {
        if (unsignedValidator.validate(*t, caret) == Validator::Acceptable && !t->empty()) {
            std::uint64_t value = 0;
            require(parseUnsigned(*t, unsignedValidator.base(), value));
            require(value <= 65535);
        }
    }

    DoubleValidator real(-1.5, 100);
    if (real.validate(text, caret) == Validator::Acceptable) {
        double value = 0;
        // Unlike the integer checks, a failed parse is tolerated here; only a parsed value must
        // lie within the limits.
        if (parseDouble(text, value))
            require(value >= -1.5 && value <= 100);
    }

    AnyIntValidator any((options >> 2) & 63);
    // The results are dropped: these calls need only return.
    any.validate(text, caret);
    AnyIntValidator::bitsOf(text);

    for (int base : {0, 2, 10, 16})
        checkIntegers(text, base);
    double ignored = 0;
    parseDouble(text, ignored);
    return 0;
}
