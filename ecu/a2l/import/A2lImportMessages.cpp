#include "ecu/a2l/import/A2lImportMessages.h"

#include "ecu/a2l/Error.h"
#include "ecu/a2l/Object.h"

namespace vellora {

void A2lImportMessages::report(const A2L::Message& message)
{
    lastMessage_ = message;
    if (reporter_) {
        reporter_->report(message);
        return;
    }
    if (message.code >= 1 && message.code <= 3999)
        throw A2L::ReporterError(message);
}

void A2lImportMessages::reportAt(int code, const std::string& text, const A2L::Object* object)
{
    if (!reporter_)
        return;
    A2L::Location place;
    if (object)
        place = object->location();
    A2L::Message message(text, code, place);
    lastMessage_ = message;
    reporter_->report(message);
}

} // namespace vellora
