#pragma once
// korr::gui::wx::NumberPattern: a regular expression (the GUI library's, in
// its default syntax) compiled once and matched against a whole text, the
// pattern form of the number validators. An empty pattern matches nothing.
// Main thread only.
#include "core/foundation/base/String.h"

#include <memory>

class wxRegEx;

namespace korr::gui::wx {

class NumberPattern
{
public:
    NumberPattern();
    explicit NumberPattern(const String& pattern);
    ~NumberPattern();
    NumberPattern(NumberPattern&&) noexcept;
    NumberPattern& operator=(NumberPattern&&) noexcept;

    // Compiles the pattern anew; false when it does not compile.
    bool compile(const String& pattern);
    bool isValid() const;
    bool matches(const String& text) const;
    const String& pattern() const { return pattern_; }

private:
    String pattern_;
    std::unique_ptr<wxRegEx> regex_;
};

} // namespace korr::gui::wx
