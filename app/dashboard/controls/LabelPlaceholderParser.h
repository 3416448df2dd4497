#pragma once
// The two small grammars over a label's text (wide characters, positions are
// offsets into the unchanged text).
//
// findLabelReferences: every reference "$[" name "]" of the text, in text
// order. "$$" is tried first and consumed as plain text, so it never starts a
// reference; a name is everything up to the next "]" (inner spaces kept); a
// "$[" without a closing "]" is plain text. The parse always consumes the
// whole text.
//
// scanLabelPlaceholders: the scan the label view expands its text with. At
// each position the first that matches is taken: "$$" (one dollar sign),
// "$[" name "]" where the name is a run of characters below code 128 other
// than "]" (so "$[]" has an empty name), or any other single character below
// code 128. The scan ends at the end of the text or at the first character of
// code 128 or above that none of these takes; it tells the delegate about each
// "$$" and each placeholder in text order and answers the offset where it
// ended.
//
// Both take time in proportion to the text's length, however many "$[" in
// it stay open (a name's run that finds no "]" is not run again from a later
// "$[" before its end). Reentrant; no shared state.
#include <cstddef>
#include <string_view>
#include <vector>

namespace txcore {

// One reference: the whole "$[name]" is [begin, end), the name [nameBegin,
// nameEnd).
struct LabelReference
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t nameBegin = 0;
    std::size_t nameEnd = 0;

    friend bool operator==(const LabelReference&, const LabelReference&) = default;
};

std::vector<LabelReference> findLabelReferences(std::wstring_view text);

// What the placeholder scan reports, in text order. For a placeholder the
// name comes first (inner: the name's range), then the whole placeholder
// (outer); a name may be reported for a "$[" that then turns out not to be a
// placeholder (no closing "]"): only an outer report confirms the last inner
// one.
class StringMacroParserDelegate
{
public:
    virtual ~StringMacroParserDelegate() = default;
    // A "$$" at [begin, end).
    virtual void on_dollar_escape_impl(std::size_t begin, std::size_t end) = 0;
    virtual void on_macro_inner_impl(std::size_t begin, std::size_t end) = 0;
    virtual void on_macro_outer_impl(std::size_t begin, std::size_t end) = 0;
};

// One record of the scan: a "$$" (name empty) or a placeholder.
struct LabelPlaceholder
{
    bool dollarEscape = false;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t nameBegin = 0;
    std::size_t nameEnd = 0;

    friend bool operator==(const LabelPlaceholder&, const LabelPlaceholder&) = default;
};

// The delegate that keeps the confirmed records.
class LabelPlaceholderRecorder : public StringMacroParserDelegate
{
public:
    void on_dollar_escape_impl(std::size_t begin, std::size_t end) override;
    void on_macro_inner_impl(std::size_t begin, std::size_t end) override;
    void on_macro_outer_impl(std::size_t begin, std::size_t end) override;

    const std::vector<LabelPlaceholder>& records() const { return records_; }

private:
    std::vector<LabelPlaceholder> records_;
    std::size_t innerBegin_ = 0;
    std::size_t innerEnd_ = 0;
};

// Returns the offset where the scan ended (the text's length when it reached
// the end).
std::size_t scanLabelPlaceholders(std::wstring_view text, StringMacroParserDelegate& delegate);

} // namespace txcore
