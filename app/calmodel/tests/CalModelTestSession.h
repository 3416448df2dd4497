#pragma once
// A session for the identity, list and manager tests: a definition (or
// none), an ECU when a test gives one, no units; it counts layout-changed marks. Also a
// small user object kind with a name and a uuid.
#include "app/calmodel/ISession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfItem.h"

#include <memory>

namespace korr::calmodel_test {

class TestSession : public ISession
{
public:
    vellora::Ecu* ecu() const override { return holder; }
    vellora::Vdf* vdf() const override { return definition; }
    ModelManager* modelManager() const override { return manager; }
    korr::units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override { ++layoutMarks; }

    vellora::Ecu* holder = nullptr;
    vellora::Vdf* definition = nullptr;
    ModelManager* manager = nullptr;
    int layoutMarks = 0;
};

// A user object: its uuid is its class text.
class TestUserObject : public vellora::VdfItem
{
public:
    TestUserObject(const String& name, const String& uuid) : VdfItem(name, nullptr), uuid_(uuid) {}
    String text(TextKind kind) const override
    {
        if (kind == TextKind::ClassText)
            return uuid_;
        if (kind == TextKind::TypeName)
            return "TestUserObject";
        return VdfItem::text(kind);
    }
    std::unique_ptr<vellora::MetaObject> clone() const override
    {
        return std::make_unique<TestUserObject>(*this);
    }
    vellora::VdfObjectId objectId() const override { return vellora::VdfObjectId::Undefined; }
    const String& uuid() const { return uuid_; }
    void setUuid(const String& uuid) { uuid_ = uuid; }

    // What the kind's write callback archives beside the class.
    int setting = 0;

private:
    String uuid_;
};

} // namespace korr::calmodel_test
