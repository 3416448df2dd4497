#pragma once
// Views into text that another object owns: StringView, a (first, last) pair
// of pointers, and SourceView, the lexer's view of the lexeme being built.
// A view never owns; it stays valid while the source text lives (sources never
// move, see SourceSet). Ranges that run backwards raise A2L::InternalError.
#include <cstddef>
#include <string>
#include <string_view>

namespace A2L {

class StringView
{
public:
    StringView() = default;
    // A null first pointer or last before first raises A2L::InternalError
    // "StringView: invalid range".
    StringView(const char* first, const char* last);
    explicit StringView(std::string_view text);

    const char* first() const { return first_; }
    const char* last() const { return last_; }
    std::size_t size() const { return static_cast<std::size_t>(last_ - first_); }
    bool empty() const { return first_ == last_; }
    std::string_view sv() const { return {first_, size()}; }
    std::string str() const { return std::string(sv()); }

    // Case-sensitive order: the common length compared byte-wise as strncmp
    // does (a zero byte ends the comparison), then the shorter view first.
    static int compare(std::string_view a, std::string_view b);
    friend bool operator<(const StringView& a, const StringView& b)
    {
        return compare(a.sv(), b.sv()) < 0;
    }
    friend bool operator==(const StringView& a, const StringView& b)
    {
        return compare(a.sv(), b.sv()) == 0;
    }

private:
    const char* first_ = nullptr;
    const char* last_ = nullptr;
};

// The view of the lexeme being built. setLast extends it to end one byte
// after `position`; an empty view becomes (position, position + 1).
class SourceView
{
public:
    void clear()
    {
        first_ = nullptr;
        last_ = nullptr;
    }
    // A new end before the view's first byte raises A2L::InternalError
    // "SourceView::setLast: invalid range".
    void setLast(const char* position);
    // Makes the view the empty range at `position` (placed but empty).
    void setEmptyAt(const char* position)
    {
        first_ = position;
        last_ = position;
    }
    void assign(const char* first, const char* last)
    {
        first_ = first;
        last_ = last;
    }
    const char* first() const { return first_; }
    const char* last() const { return last_; }
    bool empty() const { return first_ == last_; }
    std::string_view sv() const
    {
        return first_ ? std::string_view(first_, static_cast<std::size_t>(last_ - first_))
                      : std::string_view();
    }

private:
    const char* first_ = nullptr;
    const char* last_ = nullptr;
};

} // namespace A2L
