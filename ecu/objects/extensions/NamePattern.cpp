/*
 * Compiles name patterns into one shared automaton and searches it, and separately rewrites a
 * single pattern as regular-expression text. add walks from state 0, reuses transitions that
 * earlier patterns made and closes with an end label; match takes a name through the same table by
 * backtracking and answers one of the states add returned. wildcardToRegex uses none of this
 * state.
 */
#include "ecu/objects/extensions/NamePattern.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

#include <stdexcept>
#include <unordered_set>

namespace vellora {

namespace name_pattern_detail {

// At most this many distinct candidates arise in one step of a match.
constexpr std::size_t kMaxAlternatives = 6;

template <class Char>
korr::String characterText(Char c)
{
    korr::String text;
    if constexpr (sizeof(Char) == 1) {
        text = korr::String::FromUTF8(std::string(1, c).c_str());
        if (text.empty())
            text = korr::String(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    } else {
        text = korr::String(static_cast<wchar_t>(c));
    }
    return text;
}

// Does not return, and add relies on that: past its switch an unknown character would go on with
// loop still 0, the value of kEndLabel.
template <class Char>
[[noreturn]] void refuse(const korr::String& shown)
{
    throw korr::Exception(
        korr::String(korr::translate("Unexpected character after '$' (%0)")).arg(shown));
}

} // namespace name_pattern_detail

template <class Char>
BasicNamePatternSet<Char>::BasicNamePatternSet()
{
    enteredBy_.push_back(kEndLabel); // the start state
}

// Narrow characters go through unsigned char so that bytes from 128 up do not become huge codes.
// 'A' is folded to 'a', 97, and gets label 105.
template <class Char>
std::uint32_t BasicNamePatternSet<Char>::fold(Char c)
{
    std::uint32_t code;
    if constexpr (sizeof(Char) == 1)
        code = static_cast<unsigned char>(c);
    else
        code = static_cast<std::uint32_t>(c);
    return static_cast<std::uint32_t>(korr::toLowerUnit(static_cast<wchar_t>(code))) +
           kFirstCharLabel;
}

template <class Char>
typename BasicNamePatternSet<Char>::State BasicNamePatternSet<Char>::walk(State from,
                                                                          std::uint32_t label)
{
    // A new state's number is the current length of enteredBy_, so its label must be appended at
    // once, or the next state would get the same number.
    const auto [it, added] =
        transitions_.try_emplace(key(from, label), static_cast<State>(enteredBy_.size()));
    if (added)
        enteredBy_.push_back(label);
    return it->second;
}

template <class Char>
std::optional<typename BasicNamePatternSet<Char>::State>
BasicNamePatternSet<Char>::target(State from, std::uint32_t label) const
{
    const auto it = transitions_.find(key(from, label));
    if (it == transitions_.end())
        return std::nullopt;
    return it->second;
}

// A refused pattern leaves the states of its valid beginning in the table; without an end label of
// their own they complete no match.
template <class Char>
typename BasicNamePatternSet<Char>::State
BasicNamePatternSet<Char>::add(std::basic_string_view<Char> pattern)
{
    State s = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const Char c = pattern[i];
        if (c != Char('$')) {
            s = walk(s, fold(c));
            continue;
        }
        if (++i == pattern.size())
            name_pattern_detail::refuse<Char>(korr::String());
        const Char w = pattern[i];
        std::uint32_t loop = 0;
        switch (w) {
        case Char('N'):
            loop = kDigitsLabel;
            break;
        case Char('*'):
            loop = kAnyRunLabel;
            break;
        case Char('+'):
            loop = kRunLabel;
            break;
        case Char('?'):
            s = walk(s, kOneLabel);
            continue;
        case Char('$'):
            s = walk(s, fold(Char('$')));
            continue;
        default:
            name_pattern_detail::refuse<Char>(name_pattern_detail::characterText(w));
        }
        // Entering the state takes the first character of the run, and the loop onto itself takes
        // the rest: for "a$N" and "a12", the 1 enters and the 2 stays. A second "$*" right after
        // the first follows that loop and adds no state.
        s = walk(s, loop);
        transitions_.try_emplace(key(s, loop), s);
    }
    return walk(s, kEndLabel);
}

// A depth-first search over (state, position). The order of the candidates
// decides which pattern wins; a pair that failed once fails again, so it is
// remembered and never searched twice. That keeps the search linear in
// states times name length, however many wildcards a pattern holds, and the
// explicit stack keeps long names off the call stack.
template <class Char>
std::optional<typename BasicNamePatternSet<Char>::State>
BasicNamePatternSet<Char>::match(std::basic_string_view<Char> name) const
{
    struct Frame
    {
        State candidates[name_pattern_detail::kMaxAlternatives];
        std::size_t count = 0;
        std::size_t next = 0;
        std::size_t position = 0; // of the character the candidates consumed
    };
    std::unordered_set<std::uint64_t> failed;
    std::vector<Frame> stack;

    const auto expand = [&](State s, std::size_t position, Frame& frame) {
        frame = Frame{};
        frame.position = position;
        const std::uint32_t c = fold(name[position]);
        const auto offer = [&](std::optional<State> t) {
            if (!t)
                return;
            // Inside a "$*" run the loop leads back to the same state, so the character behind it
            // is offered twice; the repeat is dropped here.
            for (std::size_t i = 0; i < frame.count; ++i)
                if (frame.candidates[i] == *t)
                    return;
            // The six offers below can just fill the array; a seventh needs a larger
            // kMaxAlternatives.
            if (frame.count == name_pattern_detail::kMaxAlternatives)
                throw std::domain_error("invalid MAX_ALTERNATIVES");
            frame.candidates[frame.count++] = *t;
        };
        // The exact character goes first, so the name "a5" finds "A5" before "A$N", whichever was
        // added first.
        offer(target(s, c));
        const std::optional<State> anyRun = target(s, kAnyRunLabel);
        offer(anyRun);
        // Lets the run be empty: with "a$*b" and the name "ab", the b is taken directly from the
        // state the wildcard leads to.
        if (anyRun)
            offer(target(*anyRun, c));
        offer(target(s, kRunLabel));
        offer(target(s, kOneLabel));
        const std::uint32_t raw = c - kFirstCharLabel;
        if (raw >= '0' && raw <= '9')
            offer(target(s, kDigitsLabel));
    };

    // expand reads name[0], so an empty name is settled here; only the empty pattern puts an end
    // label on state 0.
    if (name.empty())
        return target(0, kEndLabel);
    stack.emplace_back();
    expand(0, 0, stack.back());
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.count) {
            stack.pop_back();
            continue;
        }
        const State s = top.candidates[top.next++];
        const std::size_t position = top.position + 1;
        if (position == name.size()) {
            if (const std::optional<State> end = target(s, kEndLabel))
                return end;
            continue;
        }
        // The pair is recorded on its first visit. Positions grow with depth, so a pair met again
        // cannot still be on the stack: its search is over, and a success would have returned.
        if (!failed.insert((static_cast<std::uint64_t>(s) << 32) | position).second)
            continue; // searched before without success
        // Built apart from the stack, since push_back may move the frames and leave top dangling.
        Frame frame;
        expand(s, position, frame);
        if (frame.count > 0)
            stack.push_back(frame);
    }
    return std::nullopt;
}

template class BasicNamePatternSet<char>;
template class BasicNamePatternSet<wchar_t>;

// "T_$N.x" becomes "T_(\d+)\.x". No anchors are added, so matching the whole name is up to the
// caller.
std::string wildcardToRegex(std::string_view pattern)
{
    enum class Mode
    {
        Normal,
        AfterDollar,
        Raw
    };
    static constexpr std::string_view kMeta = "$()*+.?[\\]^{|}";
    std::string out;
    out.reserve(pattern.size() * 2);
    Mode mode = Mode::Normal;
    int depth = 0;
    bool escaped = false;
    const auto normal = [&](char c) {
        if (kMeta.find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    };
    for (const char c : pattern) {
        switch (mode) {
        case Mode::Normal:
            if (c == '$')
                mode = Mode::AfterDollar;
            else
                normal(c);
            break;
        case Mode::AfterDollar:
            mode = Mode::Normal;
            switch (c) {
            case '$':
                out += "\\$";
                break;
            case 'N':
                out += "(\\d+)";
                break;
            case '*':
                out += "(.*)";
                break;
            case '+':
                out += "(.+)";
                break;
            case '{':
                mode = Mode::Raw;
                depth = 0;
                escaped = false;
                break;
            default:
                out += "\\$";
                normal(c);
                break;
            }
            break;
        case Mode::Raw:
            // depth counts braces opened inside "${...}": "${a{2}}" yields a{2}, and the second
            // closing brace ends the copy. An escaped brace is copied but not counted.
            if (escaped) {
                out += c;
                escaped = false;
            } else if (c == '\\') {
                out += c;
                escaped = true;
            } else if (c == '{') {
                out += c;
                ++depth;
            } else if (c == '}') {
                if (depth == 0) {
                    mode = Mode::Normal;
                } else {
                    out += c;
                    --depth;
                }
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

} // namespace vellora
