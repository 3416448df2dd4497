#pragma once
// Error records of the hand-written text languages: the numbered codes, the
// record with its location, the reporters that collect records, and the
// exceptions thrown when no reporter is given.
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <deque>
#include <string>

namespace korr::parsers {

enum class ErrorCode : std::uint32_t
{
    None = 0,
    Internal = 1,
    Syntax = 1000,
    UnexpectedSymbol = 1001,
    UnicodeEncoding = 1002,
    // Conditions of the A2L reader.
    ExpectedAsap2Version = 2000,
    ExpectedProject = 2001,
    ExpectedA2mlDeclaration = 2002,
    UnknownEnumValue = 2003,
    DuplicateNameInAml = 2004,
    UndeclaredIdentifier = 2005,
    UndeclaredAmlIdentifier = 2006,
    InvalidStringLength = 2007,
    FailedToOpenFile = 3000,
    FailedToReadFile = 3001,
    NodeNotBound = 3002,
    NullPtrField = 3003,
    ExpectedPtrOrListElement = 3004,
    ExpectedTag = 3005,
    EnumClassNotDefined = 3006,
    InvalidEnumIdentifier = 3007,
    EnumClassDuplicate = 3008,
    ObjectAlreadyCreated = 3009,
    RequiredObject = 3010,
    IllegalIdentifier = 3011,
    EnumValueNotSet = 3012,
    ExecutionError = 3013,
    // Warnings from here up.
    Warning = 4000,
    IgnoredUnexpectedNode = 4001,
    InexactFloatConversion = 4002,
    IntegerOutOfRange = 4003,
    FeatureNotSupported = 4004,
    DuplicateName = 4005,
    SystemConstantNotDefined = 4006,
    InvalidFormatString = 4007,
};

// The name of a code as shown in message lists; "Error" for codes not listed.
const char* errorCodeName(ErrorCode code);
// The same for a code as a number (below 4000 an error, from 4000 on a
// warning); "Error" for any number not listed, negative ones among them.
inline const char* messageCodeName(int code)
{
    return errorCodeName(static_cast<ErrorCode>(static_cast<std::uint32_t>(code)));
}

struct Location
{
    std::string fileName;
    std::uint32_t line = 0;   // from 1
    std::uint32_t column = 0; // from 1, in bytes
    std::uint32_t offset = 0; // bytes from the start of the file
    std::uint32_t length = 0; // bytes of the range

    bool operator==(const Location&) const = default;
};

struct ParseError
{
    ErrorCode code = ErrorCode::None;
    Location location;
    std::string message; // UTF-8
};

// The message record of the lexers' and loaders' message lists.
using Message = ParseError;

// "file (line,column): message", or the message alone when the location has
// no line or column.
std::string locationText(const Location& location, const std::string& message);

class Reporter
{
public:
    virtual ~Reporter() = default;
    virtual void report(const ParseError& error) = 0;
};

// Keeps every record in order; `ok` stays true until a record with a
// non-zero code arrives. Never throws.
class ListReporter : public Reporter
{
public:
    void report(const ParseError& error) override;

    std::deque<ParseError> records;
    bool ok = true;
};

// ---------------------------------------------------------------------------
// Exceptions. The text of each is the located message; the record inside
// holds the message without the location.
// ---------------------------------------------------------------------------
class ErrorException : public korr::Exception
{
public:
    explicit ErrorException(ParseError error);
    ErrorException(const ErrorException&) = default;

    const ParseError& error() const { return error_; }

protected:
    // An exception whose text is `text` rather than the located message.
    ErrorException(const String& text, ParseError error);

private:
    ParseError error_;
};

// Raised by ThrowingReporter. Its text is the code's name (errorCodeName),
// ": " and the message; error() keeps the whole record.
class ReporterError : public ErrorException
{
public:
    explicit ReporterError(ParseError error);
    ReporterError(const ReporterError&) = default;
};

// Turns every error record into a ReporterError: a record whose code is not
// 0 and below 4000 (the warnings start at 4000) raises it; any other record
// is ignored.
class ThrowingReporter : public Reporter
{
public:
    void report(const ParseError& error) override;
};

class SyntaxError : public ErrorException
{
public:
    // The record's message becomes "SyntaxError: " and the message.
    explicit SyntaxError(ParseError error);
    SyntaxError(const SyntaxError&) = default;

protected:
    struct Prefixed
    {};
    SyntaxError(Prefixed, ParseError error);
};

class IllegalIdentifierError : public SyntaxError
{
public:
    IllegalIdentifierError(const std::string& identifier, const Location& location);
    IllegalIdentifierError(const IllegalIdentifierError&) = default;
};

class IncludeError : public ErrorException
{
public:
    // `error` carries the code of the failed include and the full message.
    IncludeError(ParseError error, std::string path);
    IncludeError(const IncludeError&) = default;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// `Symbol` is the token enumeration of a language.
template <class Symbol>
class UnexpectedSymbolError : public ErrorException
{
public:
    UnexpectedSymbolError(ParseError error, Symbol symbol, std::string text)
        : ErrorException(std::move(error)), symbol_(symbol), text_(std::move(text))
    {}
    UnexpectedSymbolError(const UnexpectedSymbolError&) = default;

    Symbol symbol() const { return symbol_; }
    const std::string& tokenText() const { return text_; }

private:
    Symbol symbol_;
    std::string text_;
};

template <class Symbol>
class ExpectedSymbolError : public ErrorException
{
public:
    ExpectedSymbolError(ParseError error, Symbol expected, Symbol symbol, std::string text)
        : ErrorException(std::move(error)), expected_(expected), symbol_(symbol),
          text_(std::move(text))
    {}
    ExpectedSymbolError(const ExpectedSymbolError&) = default;

    Symbol expected() const { return expected_; }
    Symbol symbol() const { return symbol_; }
    const std::string& tokenText() const { return text_; }

private:
    Symbol expected_;
    Symbol symbol_;
    std::string text_;
};

class EncodingException : public korr::Exception
{
public:
    explicit EncodingException(const std::string& message);
    EncodingException(const EncodingException&) = default;
};

} // namespace korr::parsers
