/*
 * Cuts path text into tokens from left to right, one per call. The plain next() skips separators,
 * records the token in the last_ fields and moves pos_ past it; next(cmd) builds on it and turns
 * the end of the text or a letter into an exception. A number leaves last_command_ alone, so all
 * four numbers of "M 1,2 3,4" are read under 'M'.
 */
#include "gui/graphics/svg/SvgPathTokenizer.h"

#include "gui/graphics/svg/SvgException.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace agg::svg {

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
}

bool isCommand(char c)
{
    // strchr also finds the terminating zero, so a NUL in the text would pass as a command without
    // the first test.
    return c != 0 && std::strchr("MmZzLlHhVvCcSsQqTtAaFfPp", c) != nullptr;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

void path_tokenizer::set_path_str(std::string_view text)
{
    text_ = text;
    pos_ = 0;
    last_command_ = 'l';
    last_number_ = 0.0;
    last_was_number_ = false;
}

bool path_tokenizer::next()
{
    while (pos_ < text_.size() && isSeparator(text_[pos_]))
        ++pos_;
    // The last_ fields keep the previous token here.
    if (pos_ == text_.size())
        return false;
    const char c = text_[pos_];
    if (isCommand(c)) {
        last_command_ = c;
        last_number_ = 0.0;
        last_was_number_ = false;
        ++pos_;
        return true;
    }
    // A number: sign, digits, fraction, exponent. "1-2" is two numbers and
    // "0.5.5" is 0.5 and .5, as path data writes them.
    const std::size_t start = pos_;
    std::size_t p = pos_;
    if (text_[p] == '+' || text_[p] == '-')
        ++p;
    std::size_t digits = 0;
    while (p < text_.size() && isDigit(text_[p]))
        ++p, ++digits;
    if (p < text_.size() && text_[p] == '.') {
        ++p;
        while (p < text_.size() && isDigit(text_[p]))
            ++p, ++digits;
    }
    // Digits on either side of the dot count, so "5." and ".5" pass while "-" or "." alone throws.
    // pos_ still points at the token, so calling again throws again.
    if (digits == 0)
        throw exception::format("path_tokenizer::next : Invalid Character %c", c);
    // The exponent is taken only if a digit follows: "2em" gives 2, and the next call throws on
    // the 'e'.
    if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < text_.size() && (text_[q] == '+' || text_[q] == '-'))
            ++q;
        if (q < text_.size() && isDigit(text_[q])) {
            while (q < text_.size() && isDigit(text_[q]))
                ++q;
            p = q;
        }
    }
    const char* first = text_.data() + start;
    // from_chars accepts a leading minus but no plus.
    if (*first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, text_.data() + p, value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: what strtod gives.
        const bool negative = *first == '-';
        const char* e = static_cast<const char*>(
            std::memchr(first, 'e', std::size_t(p - (first - text_.data()))));
        if (!e)
            e = static_cast<const char*>(
                std::memchr(first, 'E', std::size_t(p - (first - text_.data()))));
        const bool tiny = e && e[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative)
            value = -value;
    }
    (void)end;
    pos_ = p;
    last_number_ = value;
    last_was_number_ = true;
    return true;
}

double path_tokenizer::next(char cmd)
{
    if (!next())
        throw exception("parse_path: Unexpected end of path");
    // The letter is already consumed and stored as last_command_ by now; cmd only names the
    // command in the message.
    if (!last_was_number_)
        throw exception::format("parse_path: Command %c: bad or missing parameters", cmd);
    return last_number_;
}

} // namespace agg::svg
