// Texts typed into property editors and read back from saved layouts: every
// policy takes any text without failing, and integers written by a policy
// read back to the same value.
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

template <class Policy>
void roundTrip(const Policy& policy, const korr::String& text)
{
    typename Policy::ValueType value{};
    if (!policy.fromText(text, value))
        return;
    typename Policy::ValueType back{};
    if (!policy.fromText(policy.toText(value), back) || !(back == value))
        __builtin_trap();
}

template <class Policy>
void exercise(const Policy& policy, const korr::String& text)
{
    typename Policy::ValueType value{};
    if (policy.fromText(text, value))
        (void)policy.toText(value);
    (void)policy.fromVariant(korr::Variant(text), value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t settings = data[0];
    const korr::String text =
        korr::String::fromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

    static const int radixes[] = {-1, 2, 8, 10, 16};
    korr::UnsignedIntPolicy unsignedPolicy;
    unsignedPolicy.radix = radixes[settings % 5];
    korr::SignedIntPolicy signedPolicy;
    signedPolicy.radix = radixes[(settings / 5) % 5];
    // The automatic radix writes decimal and reads prefixes: no round trip
    // for texts it takes as another base.
    if (unsignedPolicy.radix != -1)
        roundTrip(unsignedPolicy, text);
    if (signedPolicy.radix != -1)
        roundTrip(signedPolicy, text);
    exercise(unsignedPolicy, text);
    exercise(korr::UInt16Policy(), text);

    korr::RealPropertyPolicy real;
    real.decimals = (settings & 0x0F) - 1;
    real.fixedDigits = (settings >> 4) - 1;
    real.emptyIsNaN = (settings & 1) != 0;
    exercise(real, text);

    exercise(korr::YesNoPolicy(), text);
    exercise(korr::BoolPropertyPolicy(), text);
    exercise(korr::EnumPolicy<korr::ModelSortMode>(), text);
    korr::BoundedIntPolicy bounded;
    bounded.minimum = 3;
    bounded.maximum = 300;
    exercise(bounded, text);
    return 0;
}
