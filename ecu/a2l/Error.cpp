#include "ecu/a2l/Error.h"

#include "ecu/a2l/CodeName.h"
#include "ecu/a2l/Symbol.h"

namespace A2L {

std::string withLocation(const std::string& file, int line, int column, const std::string& text)
{
    if (line == 0 || column == 0)
        return text;
    return file + " (" + std::to_string(line) + "," + std::to_string(column) + "): " + text;
}

std::string unexpectedSymbolText(int expected, int found, const std::string& foundText)
{
    return std::string("Unexpected symbol: ") + to_string(found) + " \"" + foundText +
           "\". Expected " + to_string(expected);
}

ReporterError::ReporterError(const Report& report)
    : Error(withLocation(report.file, report.line, report.column,
                         std::string(codeName(report.code)) + ": " + report.text),
            report.code),
      report_(report)
{}

ErrorWithLocation::ErrorWithLocation(const Location& location, const std::string& text, int code)
    : ErrorWithLocation(location, text, code,
                        withLocation(location.file, location.line, location.column, text))
{}

ErrorWithLocation::ErrorWithLocation(const Location& location, const std::string& text, int code,
                                     const std::string& message)
    : Error(message, code), text_(text), file_(location.file), line_(location.line),
      column_(location.column)
{}

SyntaxError::SyntaxError(const Location& location, const std::string& text, int code)
    : ErrorWithLocation(
          location, text, code,
          withLocation(location.file, location.line, location.column, "SyntaxError: " + text))
{}

UnexpectedSymbolError::UnexpectedSymbolError(const Location& location, int expected, int found,
                                             const std::string& foundText)
    : SyntaxError(location, unexpectedSymbolText(expected, found, foundText), 1001),
      expected_(expected), found_(found)
{}

IllegalIdentifierError::IllegalIdentifierError(const std::string& text)
    : IllegalIdentifierError(Location(), text)
{}

IllegalIdentifierError::IllegalIdentifierError(const Location& location, const std::string& text)
    : ErrorWithLocation(location, text, 3011,
                        withLocation(location.file, location.line, location.column,
                                     "A2L::IllegalIdentifier: \"" + text + "\""))
{}

IncludeError::IncludeError(const Location& location, int code, const std::string& path)
    : ErrorWithLocation(location, "including file: \"" + path + "\"", code), path_(path)
{}

} // namespace A2L
