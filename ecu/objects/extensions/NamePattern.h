#pragma once
// Name patterns of definition extensions: option filters and function
// templates name objects and functions by patterns in which "$" starts a
// wildcard ("$N" digits, "$*" any run, "$+" a non-empty run, "$?" one
// character, "$$" a dollar sign).
//
// NamePatternSet compiles many patterns into one automaton and finds the
// first pattern a whole name matches, ASCII letters without regard to case.
// It comes in a wide form (option names) and a narrow form (function ids).
// `add` raises korr::Exception "Unexpected character after '$' (%0)" for a
// "$" followed by anything else, or at the end of a pattern.
//
// wildcardToRegex turns one pattern into the text of a regular expression
// whose capture groups hold what each "$N", "$*" and "$+" matched; "${...}"
// copies a raw expression. The text is compiled by RE2 (see
// EcuDefExtension.cpp for why that engine).
//
// Not thread-safe; a set is built and used by one thread at a time.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vellora {

template <class Char>
class BasicNamePatternSet
{
public:
    // A state of the automaton; the terminal state of a pattern identifies it.
    using State = std::uint32_t;

    // Wildcard labels; a character's label is its case-folded code plus
    // kFirstCharLabel, so that no character is taken for a wildcard.
    static constexpr std::uint32_t kEndLabel = 0;
    static constexpr std::uint32_t kDigitsLabel = 1;
    static constexpr std::uint32_t kAnyRunLabel = 2;
    static constexpr std::uint32_t kRunLabel = 3;
    static constexpr std::uint32_t kOneLabel = 4;
    static constexpr std::uint32_t kFirstCharLabel = 8;

    BasicNamePatternSet();

    // Adds a pattern and answers its terminal state; equal patterns share it.
    State add(std::basic_string_view<Char> pattern);
    // The terminal state of the first pattern the whole name matches.
    std::optional<State> match(std::basic_string_view<Char> name) const;

    std::size_t stateCount() const { return enteredBy_.size(); }
    // The label by which a state was entered (the start state: kEndLabel).
    std::uint32_t enteredBy(State s) const { return enteredBy_[s]; }

private:
    static std::uint32_t fold(Char c);
    static std::uint64_t key(State s, std::uint32_t label)
    {
        return (static_cast<std::uint64_t>(s) << 32) | label;
    }
    State walk(State from, std::uint32_t label);
    std::optional<State> target(State from, std::uint32_t label) const;

    std::vector<std::uint32_t> enteredBy_;
    std::unordered_map<std::uint64_t, State> transitions_;
};

extern template class BasicNamePatternSet<char>;
extern template class BasicNamePatternSet<wchar_t>;

// The wide form (option filters) and the narrow form (function templates).
using NamePatternSet = BasicNamePatternSet<wchar_t>;
using NarrowNamePatternSet = BasicNamePatternSet<char>;

// The regular-expression text of a pattern (narrow, UTF-8).
std::string wildcardToRegex(std::string_view pattern);

} // namespace vellora
