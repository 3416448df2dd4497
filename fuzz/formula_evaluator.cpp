// Evaluates untrusted bytes as a conversion formula. A formula is either
// refused or gives a value; either way the answer does not depend on the
// variable's value, only the value does.
#include "core/foundation/parsers/FormulaEvaluator.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double first = 0;
    double second = 0;
    const bool ok = korr::evaluateFormula(text, 2.5, first);
    if (korr::evaluateFormula(text, -7, second) != ok)
        std::abort();
    double again = 0;
    if (ok && korr::evaluateFormula(text, 2.5, again) &&
        !(again == first || (std::isnan(again) && std::isnan(first))))
        std::abort();
    return 0;
}
