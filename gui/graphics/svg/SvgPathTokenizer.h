#pragma once
// Splits SVG path data ("M 5,7 l 3,3 z") into commands and numbers.
// Separators are blank, comma, tab, line feed and carriage return; a command
// is one of "MmZzLlHhVvCcSsQqTtAaFfPp"; a number is a run of ".Ee0123456789"
// with an optional leading sign. Numbers without a command letter repeat the
// last command, so last_command() keeps naming it; numbers before any letter
// belong to 'l'. Any other character throws "path_tokenizer::next : Invalid
// Character %c". Keeps only a view of the text: it must outlive the reading.
#include <string_view>

namespace agg::svg {

class path_tokenizer
{
public:
    path_tokenizer() = default;

    // Starts over on `text`.
    void set_path_str(std::string_view text);
    // Forgets the text and the last command.
    void reset() { set_path_str({}); }

    // Reads the next command or number; false at the end of the text.
    bool next();
    // Reads the next number as a parameter of command `cmd`: "parse_path:
    // Unexpected end of path" at the end of the text, "parse_path: Command
    // %c: bad or missing parameters" when a command letter comes instead.
    double next(char cmd);

    // The command the last token belongs to ('l' before any letter).
    char last_command() const { return last_command_; }
    // The number of the last token, 0 for a command letter.
    double last_number() const { return last_number_; }
    // True when the last token was a number.
    bool last_was_number() const { return last_was_number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    char last_command_ = 'l';
    double last_number_ = 0.0;
    bool last_was_number_ = false;
};

} // namespace agg::svg
