#pragma once
// vellora::A2lImportMessages: where the messages of one A2L import go. It
// keeps the last message it was given and passes messages on to the
// caller's reporter.
//
// report() takes the parser's messages and the import's own look-up
// messages: without a reporter an error (code 1 to 3999) raises
// A2L::ReporterError and anything else goes to the trace log as a warning.
// reportAt() makes the import's own messages with the place of an A2L
// object; without a reporter it writes them to the trace log as warnings
// (none of them ends the import) and does not keep them. A trace line reads
// "<file>(<line>,<column>): <text>", or the text alone for a message
// without a place. Single-threaded.
#include "ecu/a2l/Reporter.h"

#include <string>

namespace A2L {
class Object;
} // namespace A2L

namespace vellora {

class A2lImportMessages
{
public:
    // `reporter` may be null; it must outlive the messages.
    explicit A2lImportMessages(A2L::Reporter* reporter) : reporter_(reporter) {}

    void report(const A2L::Message& message);
    // The message `code` `text` at `object`'s first token, or at no place.
    void reportAt(int code, const std::string& text, const A2L::Object* object = nullptr);
    // The last message kept; code 0 until there is one.
    const A2L::Message& lastMessage() const { return lastMessage_; }

private:
    A2L::Reporter* reporter_;
    A2L::Message lastMessage_;
    // Messages come mostly in the text order of their objects.
    A2L::LocationHint locationHint_;
};

} // namespace vellora
