#include "ecu/a2l/import/A2lImportMessages.h"

#include "core/foundation/base/Logger.h"
#include "ecu/a2l/Error.h"
#include "ecu/a2l/Object.h"

namespace vellora {

namespace {

// Without a reporter the reasons for what the import skips would be lost:
// they go to the trace log, in the form the application's A2L messages take
// there.
void traceMessage(const A2L::Message& message)
{
    if (message.file.empty())
        korr::logging::logWarning(message.text);
    else
        korr::logging::logWarning(message.file, "(", message.line, ",", message.column,
                                  "): ", message.text);
}

} // namespace

void A2lImportMessages::report(const A2L::Message& message)
{
    lastMessage_ = message;
    if (reporter_) {
        reporter_->report(message);
        return;
    }
    if (message.code >= 1 && message.code <= 3999)
        throw A2L::ReporterError(message);
    traceMessage(message);
}

void A2lImportMessages::reportAt(int code, const std::string& text, const A2L::Object* object)
{
    if (!reporter_ && !korr::logging::globalLogger())
        return; // nowhere to go: the place need not be looked up
    A2L::Location place;
    if (object)
        place = object->location(locationHint_);
    if (!reporter_) {
        traceMessage(A2L::Message(text, code, place));
        return;
    }
    // Made in the message kept, whose texts' storage serves again.
    lastMessage_.code = code;
    lastMessage_.file.assign(place.file);
    lastMessage_.line = place.line;
    lastMessage_.column = place.column;
    lastMessage_.text.assign(text);
    reporter_->report(lastMessage_);
}

} // namespace vellora
