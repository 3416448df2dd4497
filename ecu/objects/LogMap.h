#pragma once
// vellora::LogMap: a map that collects logged values over two axes into a
// target object; it owns its target. Main thread only.
#include "ecu/objects/LogMapTarget.h"

namespace vellora {

class LogMap : public VdfItem
{
public:
    LogMap() : target_(korr::String(), nullptr) { target_.setOwner(this); }
    LogMap(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf), target_(name, vdf)
    {
        target_.setOwner(this);
    }
    LogMap(const LogMap& other) : VdfItem(other), target_(other.target_) { target_.setOwner(this); }

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<LogMap, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<LogMap>(*this); }
    LogMap* asLogMap() override { return this; }
    LogMap* logMap(ICalibration* calibration = nullptr) override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::LogMap; }
    const char* className() const override { return "vellora::LogMap"; }
    void setVdf(Vdf* vdf) override
    {
        VdfItem::setVdf(vdf);
        target_.setVdf(vdf);
    }
    // The target takes the log map's name.
    void setName(const korr::String& text) override
    {
        VdfItem::setName(text);
        target_.setName(text);
    }
    // Refreshes its target.
    void refresh() override { target_.refresh(); }

    LogMapTarget& target() { return target_; }

private:
    LogMapTarget target_;
};

} // namespace vellora
