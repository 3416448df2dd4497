#pragma once
// korr::UserLogMap: a log map the user made (not one of the definition's),
// kept with the session's user objects. Least form: the kind itself, so that
// models and visitors can tell it apart, and a signal of its renames for the
// lists that show it; its finding, creating and archiving come with the
// session's user objects. Main thread only.
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/LogMap.h"

namespace korr {

class UserLogMap : public vellora::LogMap
{
public:
    UserLogMap() = default;
    UserLogMap(const String& name, vellora::Vdf* vdf) : vellora::LogMap(name, vdf) {}
    // A copy starts without the original's listeners.
    UserLogMap(const UserLogMap& other) : vellora::LogMap(other) {}

    bool accept(Visitor& visitor) override
    {
        return vellora::acceptAs<UserLogMap, vellora::LogMap>(this, visitor);
    }
    std::unique_ptr<vellora::MetaObject> clone() const override
    {
        return std::make_unique<UserLogMap>(*this);
    }
    const char* className() const override { return "UserLogMap"; }

    // Renames, then tells nameChanged when the name differs.
    void setName(const String& text) override
    {
        const bool differs = text != name();
        vellora::LogMap::setName(text);
        if (differs)
            nameChanged();
    }

    Signal<> nameChanged;
};

} // namespace korr
