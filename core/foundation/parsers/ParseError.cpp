/*
 * Turns error records into text and into exceptions. A reporter is handed a record and either
 * stores it or, when its code lies in the error range, throws it wrapped in a ReporterError. The
 * exceptions that carry a record hand their text to the korr::Exception base first and then keep
 * the record, so a handler can read code and location apart from the text. That text is either the
 * located message from locationText or, for ReporterError, the code's name and the message.
 */
#include "core/foundation/parsers/ParseError.h"

namespace korr::parsers {

// The switch has no default: a number cast to ErrorCode that matches no case, such as 1500, drops
// out to the final return. The results are string literals, so callers may keep the pointer and
// must not free it.
const char* errorCodeName(ErrorCode code)
{
    switch (code) {
    case ErrorCode::None:
        return "None";
    case ErrorCode::Internal:
        return "Internal";
    case ErrorCode::Syntax:
        return "SyntaxError";
    case ErrorCode::UnexpectedSymbol:
        return "Unexpected Symbol";
    case ErrorCode::UnicodeEncoding:
        return "Unicode Encoding";
    case ErrorCode::ExpectedAsap2Version:
        return "Expected ASAP2_VERSION";
    case ErrorCode::ExpectedProject:
        return "Expected PROJECT";
    case ErrorCode::ExpectedA2mlDeclaration:
        return "Expected A2ML Declaration";
    case ErrorCode::UnknownEnumValue:
        return "Unknown Enum Value";
    case ErrorCode::DuplicateNameInAml:
        return "Duplicate Name in AML";
    case ErrorCode::UndeclaredIdentifier:
        return "Undeclared identifier";
    case ErrorCode::UndeclaredAmlIdentifier:
        return "Undeclared AML identifier";
    case ErrorCode::InvalidStringLength:
        return "Invalid string length";
    case ErrorCode::FailedToOpenFile:
        return "Failed to open file";
    case ErrorCode::FailedToReadFile:
        return "Failed to read from file";
    case ErrorCode::NodeNotBound:
        return "Node not bound";
    case ErrorCode::NullPtrField:
        return "Attemped to access null Ptr field";
    case ErrorCode::ExpectedPtrOrListElement:
        return "Expected Ptr or List element";
    case ErrorCode::ExpectedTag:
        return "Expected tag";
    case ErrorCode::EnumClassNotDefined:
        return "Enum class not defined";
    case ErrorCode::InvalidEnumIdentifier:
        return "Invalid enum identifier";
    case ErrorCode::EnumClassDuplicate:
        return "Enum class duplicate definition";
    case ErrorCode::ObjectAlreadyCreated:
        return "Object already created";
    case ErrorCode::RequiredObject:
        return "Required object";
    case ErrorCode::IllegalIdentifier:
        return "Illegal identifier";
    case ErrorCode::EnumValueNotSet:
        return "Enum value not set";
    case ErrorCode::ExecutionError:
        return "Execution error";
    case ErrorCode::Warning:
        return "Warning";
    case ErrorCode::IgnoredUnexpectedNode:
        return "Ignored unexpected node";
    case ErrorCode::InexactFloatConversion:
        return "Inexact floating point type conversion";
    case ErrorCode::IntegerOutOfRange:
        return "Integer out of range of underlying type";
    case ErrorCode::FeatureNotSupported:
        return "Feature not supported";
    case ErrorCode::DuplicateName:
        return "Duplicate name";
    case ErrorCode::SystemConstantNotDefined:
        return "System constant not defined";
    case ErrorCode::InvalidFormatString:
        return "Invalid format string";
    }
    return "Error";
}

std::string locationText(const Location& location, const std::string& message)
{
    if (location.line == 0 || location.column == 0)
        return message;
    std::string text = location.fileName;
    text += " (";
    text += std::to_string(location.line);
    text += ",";
    text += std::to_string(location.column);
    text += "): ";
    text += message;
    return text;
}

void ListReporter::report(const ParseError& error)
{
    records.push_back(error);
    // Warnings clear the flag as well: code 4001 sets ok to false here, while ThrowingReporter
    // ignores it.
    if (error.code != ErrorCode::None)
        ok = false;
}

namespace {

ParseError withPrefix(ParseError error, const char* prefix)
{
    error.message.insert(0, prefix);
    return error;
}

} // namespace

// The base is initialised before error_, so locationText still reads the complete record; the move
// empties the parameter only afterwards.
ErrorException::ErrorException(ParseError error)
    : korr::Exception(String::fromUtf8(locationText(error.location, error.message))),
      error_(std::move(error))
{}

ErrorException::ErrorException(const String& text, ParseError error)
    : korr::Exception(text), error_(std::move(error))
{}

namespace {

// Code 1000 with the message "x" gives "SyntaxError: x". The location is left out of the text and
// has to be read from error().
String reporterErrorText(const ParseError& error)
{
    return String::fromUtf8(std::string(errorCodeName(error.code)) + ": " + error.message);
}

} // namespace

// The record is copied, not moved: the text is made from it in the same
// call, and arguments are evaluated in no fixed order.
ReporterError::ReporterError(ParseError error) : ErrorException(reporterErrorText(error), error) {}

void ThrowingReporter::report(const ParseError& error)
{
    const auto code = static_cast<std::uint32_t>(error.code);
    // The test is on the number, so an unlisted code such as 3500 throws too.
    if (code != 0 && code < static_cast<std::uint32_t>(ErrorCode::Warning))
        throw ReporterError(error);
}

// The prefix enters the record before the base sees it, so error().message carries it as well as
// the text, where it follows the location: "a.a2l (3,7): SyntaxError: bad".
SyntaxError::SyntaxError(ParseError error)
    : ErrorException(withPrefix(std::move(error), "SyntaxError: "))
{}

// The empty tag type selects this constructor for derived classes whose message is already
// complete, which keeps "SyntaxError: " from being put in front.
SyntaxError::SyntaxError(Prefixed, ParseError error) : ErrorException(std::move(error)) {}

IllegalIdentifierError::IllegalIdentifierError(const std::string& identifier,
                                               const Location& location)
    : SyntaxError(Prefixed{}, ParseError{ErrorCode::IllegalIdentifier, location,
                                         "Illegal Identifier: \"" + identifier + "\""})
{}

IncludeError::IncludeError(ParseError error, std::string path)
    : ErrorException(std::move(error)), path_(std::move(path))
{}

// Derives from korr::Exception directly: it holds no record or location, and a handler for
// ErrorException does not catch it.
EncodingException::EncodingException(const std::string& message)
    : korr::Exception(String::fromUtf8("EncodingError: " + message))
{}

} // namespace korr::parsers
