#pragma once
// The keyboard increments an object asks for: its attributes "small_inc" and
// "large_inc", integers in any base the text names ("16", "0x10", "$10").
#include <cstdint>

namespace vellora {

class MetaObject;

// When the attribute is a non-empty integer, stores it in `out` and answers
// true; otherwise answers false and leaves `out` as it was.
bool smallIncrement(const MetaObject& object, std::int64_t& out);
bool largeIncrement(const MetaObject& object, std::int64_t& out);

} // namespace vellora
