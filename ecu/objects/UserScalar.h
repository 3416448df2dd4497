#pragma once
// vellora::UserScalar: a user-adjustable scaling shared by many value
// objects: real' = real x factor + offset while it is active, with its own
// units record and the unit choices of the user's preferences. Every
// change tells the definition (its scaling revision grows). A chain of
// source scalars longer than 256 is refused with
// RecursiveUserScalarException. Main thread only.
#include "core/foundation/base/Exception.h"
#include "ecu/objects/VdfItem.h"

namespace vellora {

class RecursiveUserScalarException : public korr::NonFatalException
{
public:
    explicit RecursiveUserScalarException(const korr::String& message)
        : korr::NonFatalException(message)
    {}
    RecursiveUserScalarException(const RecursiveUserScalarException&) = default;
};

class UserScalar : public VdfItem
{
public:
    static constexpr int kMaxSourceChain = 256;

    UserScalar() = default;
    UserScalar(const korr::String& name, Vdf* vdf) : VdfItem(name, vdf) {}
    UserScalar(const UserScalar&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<UserScalar, VdfItem>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override
    {
        return std::make_unique<UserScalar>(*this);
    }
    UserScalar* asUserScalar() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::UserScalar; }
    const char* className() const override { return "vellora::UserScalar"; }
    const UnitsRecord& unitsRecord(ICalibration* calibration = nullptr) const override
    {
        return units_;
    }
    const UnitsRecord& ownUnitsRecord() const override { return units_; }
    bool isFloatingPoint(ICalibration* calibration = nullptr) const override { return floating_; }
    void renumber(IndexKind kind, std::int32_t oldIndex, std::int32_t newIndex) override;

    // Active and the definition's user scalars switched on.
    bool scales() const;
    bool isActive() const { return active_; }
    void setActive(bool on);
    void setScaling(double factor, double offset);
    double factor() const { return factor_; }
    double offsetValue() const { return offset_; }
    void setFloatingPoint(bool on);
    void setUnits(const UnitsRecord& units);
    const UnitsRecord& baseOverride() const { return baseOverride_; }
    const UnitsRecord& displayUnit() const { return display_; }
    void setUnitChoices(const UnitsRecord& baseOverride, const UnitsRecord& display);

    // real x factor + offset (a double), an undefined value unchanged.
    Var forward(const Var& real) const;
    // The inverse; a zero factor gives an undefined value.
    Var inverse(const Var& real) const;

    std::int32_t sourceIndex() const { return source_; }
    // Throws RecursiveUserScalarException when following the sources from
    // the new one does not end within 256 steps.
    void setSource(std::int32_t index);

private:
    void changed();

    bool active_ = true;
    bool floating_ = true;
    double factor_ = 1.0;
    double offset_ = 0.0;
    UnitsRecord units_;
    UnitsRecord baseOverride_;
    UnitsRecord display_;
    std::int32_t source_ = -1;
};

} // namespace vellora
