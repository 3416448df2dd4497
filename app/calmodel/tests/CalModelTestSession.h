#pragma once
// What the identity, list and manager tests share: the test session and a
// small user object kind with a name and a uuid.
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/VdfItem.h"

#include <memory>

namespace korr::calmodel_test {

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
