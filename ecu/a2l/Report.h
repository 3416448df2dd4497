#pragma once
// A place in an A2L source and the record of one reported problem. Plain
// values; codes below 4000 are errors, codes from 4000 on warnings.
#include <cstddef>
#include <string>

namespace A2L {

class Source;

// Where the last search for a place ended: the source and its line index
// (SourceSet::locationAt).
struct LocationHint
{
    const Source* source = nullptr;
    std::size_t line = 0;
};

// File name, 1-based line and 1-based byte column; line and column 0 stand
// for no place.
struct Location
{
    std::string file;
    int line = 0;
    int column = 0;
};

struct Report
{
    int code = 0;
    std::string file;
    int line = 0;
    int column = 0;
    std::string text;

    Report() = default;
    Report(const std::string& text, int code, const Location& location)
        : code(code), file(location.file), line(location.line), column(location.column), text(text)
    {}

    bool operator==(const Report&) const = default;
};

// What a reporter receives, by its other name.
using Message = Report;

} // namespace A2L
