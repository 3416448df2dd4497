/*
 * Writes a function table as tab-separated text, reads such text back, and applies cell edits to a
 * table. Reading splits the text into lines and each line into fields, then converts the leading
 * number of the first two fields. It is all or nothing: one bad data line discards the entries
 * read before it. The editor changes the shared table in place and then emits the model's signal.
 */
#include "analysis/math/FunctionTableText.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

namespace lumo {

using vellora::FunctionTable;
using vellora::Var;
namespace VarType = vellora::VarType;

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The pieces of `text` between any of the separators, empty ones dropped.
std::vector<std::string_view> split(std::string_view text, std::string_view separators)
{
    // The pieces are views into the text, which has to outlive them. None is empty, so callers may
    // use front() without a test. "1,\t2.5" split at ", \t" gives "1" and "2.5".
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start)
            pieces.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return pieces;
}

// A decimal 32-bit integer at the start of the piece, as far as it reads.
std::optional<std::int32_t> leadingInt32(std::string_view piece)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-'))
        negative = piece[i++] == '-';
    if (i >= piece.size() || !isDigit(piece[i]))
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < piece.size() && isDigit(piece[i]); ++i) {
        value = value * 10 + (piece[i] - '0');
        // Allows 2147483648 for now, because with a minus sign it is the smallest 32-bit value;
        // the test after the sign rejects it when positive. Testing at each digit also keeps the
        // 64-bit value from overflowing.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

// A real number at the start of the piece, as far as it reads.
std::optional<double> leadingReal(std::string_view piece)
{
    // std::from_chars does not accept a leading plus sign, so one is removed here.
    if (!piece.empty() && piece.front() == '+')
        piece.remove_prefix(1);
    if (piece.empty() || piece.front() == '+')
        return std::nullopt;
    double value = 0.0;
    // Reads with '.' as the decimal point whatever the locale, and stops at the first character
    // that does not fit, so "2.5V" gives 2.5.
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value,
                                              std::chars_format::general);
    if (end == piece.data())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // A number beyond the double range still reads, as the infinity or
        // the zero it rounds to.
        const std::string_view number(piece.data(), std::size_t(end - piece.data()));
        const bool negative = number.front() == '-';
        const std::size_t e = number.find_first_of("eE");
        // std::from_chars leaves the value unchanged when out of range, so the sign of the
        // exponent decides: "1e-400" gives 0 and "-1e400" gives minus infinity.
        const bool tiny =
            e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    return value;
}

} // namespace

std::string functionTableValueText(const Var& value)
{
    return korr::FormatArgs::doubleText(value.toDouble(), 'g', -1).toStdString();
}

std::string functionTableText(const FunctionTable& table)
{
    std::string text = "Raw\tReal\n";
    for (const FunctionTable::Entry& entry : table.entries()) {
        text += functionTableValueText(entry.raw);
        text += '\t';
        text += functionTableValueText(entry.real);
        text += '\n';
    }
    return text;
}

std::optional<FunctionTable::Entry> parseFunctionTableLine(std::string_view line, bool wholeInput)
{
    const std::vector<std::string_view> pieces = split(line, ", \t");
    // Fields after the second are ignored. A comma always separates, so "1,5" is input 1 and
    // output 5.
    if (pieces.size() < 2)
        return std::nullopt;
    const std::optional<std::int32_t> input = leadingInt32(pieces[0]);
    if (!input)
        return std::nullopt;
    if (wholeInput) {
        // Counts the sign and digits and compares them with the field length: "1.5" has one
        // leading digit in three characters and is refused.
        std::size_t digits = pieces[0].front() == '+' || pieces[0].front() == '-' ? 1 : 0;
        while (digits < pieces[0].size() && isDigit(pieces[0][digits]))
            ++digits;
        if (digits != pieces[0].size())
            return std::nullopt;
    }
    const std::optional<double> output = leadingReal(pieces[1]);
    if (!output)
        return std::nullopt;
    return FunctionTable::Entry{Var::ofInt32(*input), Var::ofDouble(*output)};
}

FunctionTable parseFunctionTableText(std::string_view text, int maxHeaderLines, bool wholeInputs)
{
    FunctionTable table;
    int headers = 0;
    bool inData = false;
    // Both line end characters separate, so CR LF leaves no empty line between, and blank lines do
    // not count as headers.
    for (std::string_view line : split(text, "\r\n")) {
        // A sign is not a digit, so "-5,1" counts as a header before the data begins and as an
        // entry afterwards.
        if (!inData && !isDigit(line.front())) {
            // With a limit of 4 the fifth header line fails; with 0 the first line has to be data.
            if (++headers > maxHeaderLines)
                return FunctionTable();
            continue;
        }
        inData = true;
        const std::optional<FunctionTable::Entry> entry = parseFunctionTableLine(line, wholeInputs);
        if (!entry)
            return FunctionTable();
        table.append(entry->raw, entry->real);
    }
    return table;
}

void FunctionTableEditor::finishEdit()
{
    if (finish_)
        finish_();
}

void FunctionTableEditor::set(int row, const Var& value, bool input)
{
    // The flag and the signal do not depend on whether a value was stored; a missing table or a
    // row outside the range still sets and emits them.
    modified_ = true;
    const std::shared_ptr<FunctionTable>& table = model_.table();
    if (table && row >= 0) {
        if (row < model_.rowCount()) {
            if (input)
                table->setRaw(std::size_t(row), value);
            else
                table->setReal(std::size_t(row), value);
        } else if (row == model_.rowCount()) {
            // The row after the last creates a whole entry, so the side not being edited starts at
            // zero. Rows further on store nothing.
            if (input)
                table->append(value, Var::ofDouble(0.0));
            else
                table->append(Var::ofInt32(0), value);
        }
    }
    // Comes last so that listeners read the new entries.
    model_.changed();
}

// The value keeps the type that fromString() gives it, while setOutput() converts to double first.
void FunctionTableEditor::setInput(int row, const korr::String& text)
{
    set(row, Var::fromString(text), true);
}

void FunctionTableEditor::setOutput(int row, const korr::String& text)
{
    set(row, Var::fromString(text).convertedTo(VarType::Double), false);
}

} // namespace lumo
