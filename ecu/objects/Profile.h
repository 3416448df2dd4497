#pragma once
// vellora::Profile: a named profile that objects of a definition belong to.
#include "ecu/objects/VdfItem.h"

namespace vellora {

class Profile : public VdfItem
{
public:
    Profile() = default;
    Profile(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}
    Profile(const Profile&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Profile, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Profile>(*this); }
    Profile* asProfile() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Profile; }
    const char* className() const override { return "vellora::Profile"; }
    // The name (text), then the VdfItem part, in both forms.
    void serializeRecord(VdfArchive& ar) override { serialize(ar); }
    void serialize(VdfArchive& ar) override;
};

} // namespace vellora
