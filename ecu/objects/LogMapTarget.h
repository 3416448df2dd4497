#pragma once
// vellora::LogMapTarget: the object a log map fills (resolved by name), owned
// by its log map. Main thread only.
#include "ecu/objects/VdfItem.h"

namespace vellora {

class LogMapTarget : public VdfItem
{
public:
    LogMapTarget() = default;
    LogMapTarget(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}
    LogMapTarget(const LogMapTarget&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<LogMapTarget, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<LogMapTarget>(*this);
    }
    LogMapTarget* asLogMapTarget() override { return this; }
    LogMap* logMap(ICalibration* calibration = nullptr) override { return owner_; }
    VdfObjectId objectId() const override { return VdfObjectId::LogMapTarget; }
    const char* className() const override { return "vellora::LogMapTarget"; }

    void setOwner(LogMap* owner) { owner_ = owner; }
    // The name of the object the log map fills.
    const korr::String& targetName() const { return targetName_; }
    void setTargetName(const korr::String& name) { targetName_ = name; }

private:
    LogMap* owner_ = nullptr;
    korr::String targetName_;
};

} // namespace vellora
