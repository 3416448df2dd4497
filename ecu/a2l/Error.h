#pragma once
// The exceptions of the A2L reader. Every one derives from std::runtime_error
// through A2L::Error and carries a numeric code of the shared vocabulary (see
// CodeName.h); what() gives the full message. A2L::bad_numeric_cast stands
// outside the family: a value read from the model does not fit the type asked
// for. All classes copy by value and hold no shared state.
#include "ecu/a2l/Report.h"

#include <stdexcept>
#include <string>

namespace A2L {

class Error : public std::runtime_error
{
public:
    Error(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A consistency check of the library failed (a programming error).
class InternalError : public Error
{
public:
    explicit InternalError(const std::string& text) : Error("A2L::InternalError: " + text, 1) {}
};

// Text that cannot be turned into UTF-8 (a lone surrogate, a code point
// beyond U+10FFFF).
class EncodingError : public Error
{
public:
    explicit EncodingError(const std::string& text) : Error("EncodingError: " + text, 1002) {}
};

class EnumClassNotDefinedError : public Error
{
public:
    explicit EnumClassNotDefinedError(const std::string& text)
        : Error("A2L::EnumClassNotDefinedError: " + text, 3006)
    {}
};

class EnumInvalidIdentifierError : public Error
{
public:
    explicit EnumInvalidIdentifierError(const std::string& text)
        : Error("A2L::EnumInvalidIdentifierError: " + text, 3007)
    {}
};

// create() on an optional child that is already there; the text names the
// child's keyword.
class ObjectAlreadyCreatedError : public Error
{
public:
    explicit ObjectAlreadyCreatedError(const std::string& text)
        : Error("A2L::ObjectAlreadyCreatedError: " + text, 3009)
    {}
};

class EnumValueNotSet : public Error
{
public:
    explicit EnumValueNotSet(const std::string& text) : Error("A2L::EnumValueNotSet: " + text, 3012)
    {}
};

// An element of a list (or an optional child) was dereferenced while empty.
class NullOptionalError : public Error
{
public:
    NullOptionalError() : Error("A2L::NullOptionalError", 3003) {}
};

// A report that the throwing reporter turned into an exception.
class ReporterError : public Error
{
public:
    explicit ReporterError(const Report& report);
    const Report& report() const { return report_; }

private:
    Report report_;
};

// An error at a place in a source; the message starts with the place when
// line and column are known.
class ErrorWithLocation : public Error
{
public:
    ErrorWithLocation(const Location& location, const std::string& text, int code);
    const std::string& text() const { return text_; }
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    int column() const { return column_; }

protected:
    // For subclasses that build their own message from the same fields.
    ErrorWithLocation(const Location& location, const std::string& text, int code,
                      const std::string& message);

private:
    std::string text_;
    std::string file_;
    int line_;
    int column_;
};

class SyntaxError : public ErrorWithLocation
{
public:
    SyntaxError(const Location& location, const std::string& text, int code = 1000);
};

class UnexpectedSymbolError : public SyntaxError
{
public:
    UnexpectedSymbolError(const Location& location, int expected, int found,
                          const std::string& foundText);
    int expected() const { return expected_; }
    int found() const { return found_; }

private:
    int expected_;
    int found_;
};

class IllegalIdentifierError : public ErrorWithLocation
{
public:
    explicit IllegalIdentifierError(const std::string& text);
    IllegalIdentifierError(const Location& location, const std::string& text);
};

class IncludeError : public ErrorWithLocation
{
public:
    IncludeError(const Location& location, int code, const std::string& path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A value held by the model does not fit the type asked for.
class bad_numeric_cast : public std::domain_error
{
public:
    bad_numeric_cast() : std::domain_error("bad_numeric_cast") {}
};

// The location prefix of messages: "file (line,column): " + text when both
// line and column are not 0, else the text alone.
std::string withLocation(const std::string& file, int line, int column, const std::string& text);

// "Unexpected symbol: <found> \"<text>\". Expected <expected>".
std::string unexpectedSymbolText(int expected, int found, const std::string& foundText);

} // namespace A2L
