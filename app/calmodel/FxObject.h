#pragma once
// korr::FxObject: a function object, whose values a script computes from
// other objects. Least form: a named object with an identifier and the
// change signal its models follow; it holds no elements of its own yet (its
// script and values come with the function tools). Main thread only.
#include "core/foundation/signals/Signal.h"
#include "ecu/objects/MetaObject.h"

namespace korr {

class FxObject : public vellora::MetaObject
{
public:
    FxObject() = default;
    explicit FxObject(const String& name) : name_(name) {}
    FxObject(const FxObject& other);

    bool accept(Visitor& visitor) override
    {
        return vellora::acceptAs<FxObject, vellora::MetaObject>(this, visitor);
    }
    std::unique_ptr<vellora::MetaObject> clone() const override
    {
        return std::make_unique<FxObject>(*this);
    }

    // DisplayName and Name the name, ClassText the identifier; others empty.
    String text(TextKind kind) const override;
    String name() const override { return name_; }
    // Renames, then tells nameChanged when the name differs.
    void setName(const String& text) override
    {
        const bool differs = text != name_;
        name_ = text;
        if (differs)
            nameChanged();
    }
    const String& identifierText() const { return uuid_; }
    void setIdentifierText(const String& uuid) { uuid_ = uuid; }

    int axisCount(vellora::ICalibration* = nullptr) const override { return 0; }
    int siteCount(vellora::ICalibration* = nullptr) const override { return 0; }
    bool isWritable(vellora::ICalibration* = nullptr) const override { return false; }
    vellora::MetaObject* axis(int, vellora::ICalibration* = nullptr) const override
    {
        return nullptr;
    }
    vellora::Var getRaw(int, std::uint8_t* status, vellora::ICalibration* = nullptr) override;
    vellora::Var peekRaw(int, vellora::ICalibration* = nullptr) override { return {}; }
    bool setRaw(const vellora::Var&, int, vellora::ICalibration* = nullptr) override
    {
        return false;
    }
    vellora::Var adjustRaw(const vellora::Var& raw, double) override { return raw; }
    vellora::Var realFromRaw(const vellora::Var& raw, vellora::ICalibration* = nullptr) override
    {
        return raw;
    }
    vellora::Var rawFromReal(const vellora::Var& real, vellora::ICalibration* = nullptr) override
    {
        return real;
    }
    String rawToText(const vellora::Var& raw, vellora::ICalibration* = nullptr) override;
    vellora::Var textToRaw(const String& text, bool& ok, vellora::ICalibration* = nullptr) override;
    void rawRange(vellora::Var& minimum, vellora::Var& maximum,
                  vellora::ICalibration* = nullptr) override;
    void realRange(vellora::Var& minimum, vellora::Var& maximum, int,
                   vellora::ICalibration* = nullptr) override;
    int dependencyCount() const override { return 0; }
    vellora::MetaObject* getDependency(int, vellora::ICalibration* = nullptr) const override
    {
        return nullptr;
    }
    std::uint32_t rawType(vellora::ICalibration* = nullptr) const override
    {
        return vellora::VarType::Double;
    }
    String displayName(vellora::ICalibration* = nullptr) override { return name_; }

    // The function or its inputs changed: models rebuild.
    Signal<> changed;
    Signal<> nameChanged;

private:
    String name_;
    String uuid_;
};

} // namespace korr
