#include "core/foundation/NumberBase.h"

#include <cmath>

namespace korr {

int detectNumberBase(const String& text, String* digits)
{
    const std::size_t n = text.length();
    const wchar_t* p = text.wc_str();
    auto isBit = [](wchar_t ch) { return ch == L'0' || ch == L'1'; };
    auto result = [digits](int base, String rest) {
        if (digits)
            *digits = std::move(rest);
        return base;
    };
    if (n >= 2 && (p[0] == L'b' || p[0] == L'B') && isBit(p[1]))
        return result(2, text.mid(1));
    if (n >= 3 && p[0] == L'0' && (p[1] == L'b' || p[1] == L'B') && isBit(p[2]))
        return result(2, text.mid(2));
    if (n >= 1 && p[0] == L'$')
        return result(16, text.mid(1));
    if (n >= 2 && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X'))
        return result(16, text.mid(2));
    if (n >= 1 && p[n - 1] == L'h')
        return result(16, text.mid(0, static_cast<std::ptrdiff_t>(n - 1)));
    if (n >= 1 && ((p[0] >= L'0' && p[0] <= L'9') || p[0] == L'-'))
        return result(10, text);
    return result(0, String());
}

double round(double value)
{
    if (!std::isfinite(value))
        return value;
    return value >= 0.0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
}

} // namespace korr
