#pragma once

#include <string_view>

namespace korr {

// Reads a decimal number with an optional sign, fraction and exponent
// ("-12.375", "4e3") as the correctly rounded double. Short decimals take a
// fast exact path; the others go through the standard conversion. False when
// the text holds no number or the number lies past the double range.
bool readDouble(std::string_view text, double& out);

} // namespace korr
