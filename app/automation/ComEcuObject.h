#pragma once
// The automation object of one object of the ECU object model
// (ITXv4EcuObject): a parameter, option, table, map, channel or axis, read
// and written by site. It holds the object weakly: once the object is gone
// (its definition unloaded) every member answers E_POINTER, while this
// object stays valid until released. Axis objects made by GetAxis are kept
// (one per axis number) until this object goes.
//
// Every member runs in an automation scope; a null out pointer is
// E_INVALIDARG. Sites come from the `axes` argument (EcuObjectSite.h) and
// are fitted to the object's axes: missing indices are 0, extra ones
// dropped. Values travel as VARIANTs through korr::Variant (so a VT_I4 of
// -1 arrives as the unsigned 32-bit value of all bits). Writes use write
// mode 2 and report nothing of the model's answer: a refused value is S_OK.
// IsBit, IsReadOnly and IsSigned answer 1 or 0 (not -1). Address holds the
// 32-bit address in bits 0-31 and the page in bits 48-63. The raw and real
// limits need a calibration object with a raw type (E_NOTIMPL otherwise).
//
// Main thread.
#include "app/automation/ComDispatchObject.h"
#include "app/automation/EcuObjectSite.h"
#include "core/foundation/base/GuardedObject.h"

#include <vector>

namespace vellora {
class MetaObject;
}

namespace korr {

class IComEcuObject : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4EcuObject;

protected:
    ~IComEcuObject() = default;
};

class ComEcuObject final : public ComDispatchObject<IComEcuObject>
{
public:
    explicit ComEcuObject(vellora::MetaObject* object);
    ~ComEcuObject() override;

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT GetReal(const automation::Variant* axes, automation::Variant* value);
    HRESULT SetReal(const automation::Variant& value, const automation::Variant* axes);
    HRESULT GetRaw(const automation::Variant* axes, automation::Variant* value);
    HRESULT SetRaw(const automation::Variant& value, const automation::Variant* axes);
    HRESULT GetString(const automation::Variant* axes, String* value);
    HRESULT SetString(const automation::Variant& value, const automation::Variant* axes);
    HRESULT get_AxisCount(std::uint32_t* value);
    HRESULT get_SiteCount(std::uint32_t* value);
    HRESULT GetAxis(std::uint32_t axis, ComEcuObject** value);
    HRESULT GetAttribute(const automation::Variant& name, String* result);
    HRESULT HasAttribute(const automation::Variant& name, std::int32_t* result);
    HRESULT RawFromReal(const automation::Variant& real, const automation::Variant* axes,
                        automation::Variant* raw);
    HRESULT RealFromRaw(const automation::Variant& raw, const automation::Variant* axes,
                        automation::Variant* real);
    HRESULT StringFromRaw(const automation::Variant& raw, const automation::Variant* axes,
                          String* result);
    HRESULT get_index(std::uint32_t* value);
    HRESULT get_name(String* value);
    HRESULT get_Description(String* value);
    HRESULT get_Units(String* value);
    HRESULT get_ElementSize(std::uint32_t* value);
    HRESULT get_Address(std::uint64_t* value);
    HRESULT get_IsBit(automation::VariantBool* value);
    HRESULT get_IsReadOnly(automation::VariantBool* value);
    HRESULT get_IsSigned(automation::VariantBool* value);
    HRESULT get_MaxRaw(automation::Variant* value);
    HRESULT get_MinRaw(automation::Variant* value);
    HRESULT get_MaxReal(automation::Variant* value);
    HRESULT get_MinReal(automation::Variant* value);

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
    vellora::MetaObject* live() const;
    HRESULT limit(bool maximum, bool real, automation::Variant* value);

    GuardedPtr<vellora::MetaObject> object_;
    std::vector<ComEcuObject*> axes_; // counted; null where none was asked for
};

} // namespace korr
