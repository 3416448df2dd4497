#pragma once
// vellora::SetupFailure: a failure of installing ECU definitions (the
// manifest that cannot be written, a file that cannot be copied), with the
// message and an optional second text. Any thread.
#include "core/foundation/base/Exception.h"

namespace vellora {

class SetupFailure : public korr::Exception
{
public:
    explicit SetupFailure(const korr::String& message) : korr::Exception(message) {}
    SetupFailure(const korr::String& message, const korr::String& detail)
        : korr::Exception(message, detail)
    {}
    SetupFailure(const SetupFailure&) = default;
};

} // namespace vellora
