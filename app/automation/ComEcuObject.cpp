/*
 * Carries automation calls to one object of the ECU model. A late-bound call enters at
 * invokeMember, which picks the method by member id; the method's body runs inside
 * KORR_ECU_OBJECT_CALL, which checks the out pointer and fetches the live model object first.
 * Values and sites reach the model through varOf and siteIndexOf, and its values come back through
 * resultOf. Besides the weak pointer, the state kept here is the list of axis objects, which
 * GetAxis fills and the destructor releases.
 */
#include "app/automation/ComEcuObject.h"

#include "app/automation/AutomationArguments.h"
#include "app/automation/AutomationCall.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/values/Var.h"

namespace korr {

using automation::MemberKind;
using vellora::MetaObject;
using vellora::Var;
using AVariant = automation::Variant;

namespace {

// The write mode of automated writes, stored as the state of the bytes.
constexpr std::uint8_t kWriteMode = 2;

korr::Variant variantOf(const Var& value)
{
    if (value.isUndefined())
        return korr::Variant();
    // Bool is tested before size and sign, so a flag leaves as a Bool and not as an integer; a
    // nonzero payload counts as true.
    if (value.code() == vellora::VarType::Bool)
        return korr::Variant(value.payload() != 0);
    // Must come before isFloating, so that a double is never narrowed through asFloat.
    if (value.isDouble())
        return korr::Variant(value.asDouble());
    if (value.isFloating())
        return korr::Variant(value.asFloat());
    // Integers of up to 4 bytes leave as 32-bit values, larger ones as 64-bit values.
    const bool wide = value.size() > 4;
    // The narrow cast keeps the low 32 bits of the payload, so a short signed value comes out
    // negative only if payload() is already sign-extended: 0xFFFFFFFF gives -1, while 0xFFFF gives
    // 65535.
    if (value.isSigned())
        return wide ? korr::Variant(static_cast<long long>(value.payload()))
                    : korr::Variant(static_cast<int>(static_cast<std::int64_t>(value.payload())));
    return wide ? korr::Variant(static_cast<unsigned long long>(value.payload()))
                : korr::Variant(static_cast<unsigned int>(value.payload()));
}

// The korr::Variant between the two types decides the kind, so the Var follows that conversion and
// not the client's VARIANT type directly. The target object's raw type plays no part here; the
// model's write and conversion calls get the value as it came.
Var varOf(const AVariant& automationValue)
{
    const korr::Variant value = automation::toKorrVariant(automationValue);
    using Kind = korr::Variant::Kind;
    switch (value.kind()) {
    case Kind::Bool:
        return Var::ofBool(value.toBool());
    case Kind::Int32:
        return Var::ofInt32(value.toInt());
    case Kind::UInt32:
        return Var::ofUInt32(value.toUInt());
    case Kind::Int64:
        return Var::ofInt64(value.toInt64());
    case Kind::UInt64:
        return Var::ofUInt64(value.toUInt64());
    case Kind::Double:
        return Var::ofDouble(value.toDouble());
    case Kind::Float:
        return Var::ofFloat(value.toFloat());
    case Kind::String:
        return Var::fromString(value.toString());
    // A kind without a case, such as an empty value, becomes a default Var and still goes on to
    // the model; no error is raised here.
    default:
        return Var();
    }
}

AVariant resultOf(const Var& value)
{
    return automation::toAutomationVariant(variantOf(value));
}

// Builds the index the model expects from the client's axes argument. For an object with two axes,
// a lone index 4 becomes the site (4, 0) with count 2.
vellora::SiteIndex siteIndexOf(const MetaObject& object, const AVariant* axes)
{
    // Bounds the site to at most three indices, and with it the copy loop below: an axis count of
    // 5 is treated as 3, and -1 as 0.
    const int axisCount = std::max(0, std::min(object.axisCount(), 3));
    const automation::Site site = automation::fitSite(automation::siteFromAxes(axes), axisCount);
    vellora::SiteIndex index;
    index.count = static_cast<std::int32_t>(site.size());
    for (std::size_t i = 0; i < site.size(); ++i)
        index.index[i] = site[i];
    return index;
}

// An omitted optional argument names no site.
const AVariant* axesArgument(const automation::MemberCall& call, std::size_t at)
{
    // The pointer looks into call.args, so it holds only while that vector is unchanged. An
    // optional argument that was omitted but still has its slot gives a pointer to its VT_ERROR
    // value, not null.
    return at < call.args.size() ? &call.args[at] : nullptr;
}

automation::VariantBool oneOrZero(bool value)
{
    return value ? 1 : 0;
}

} // namespace

ComEcuObject::ComEcuObject(MetaObject* object) : object_(object) {}

ComEcuObject::~ComEcuObject()
{
    // Gives back only the reference this object holds, so an axis a client still uses lives on.
    // Null slots are axis numbers nobody asked for.
    for (ComEcuObject* axis : axes_)
        if (axis)
            axis->Release();
}

HRESULT ComEcuObject::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, IComEcuObject::iid);
}

// Fetched anew in each call and not to be stored: the answer turns null once the model object is
// gone.
MetaObject* ComEcuObject::live() const
{
    return object_.get();
}

// The body is a lambda that sees the member's parameters by reference and `object` as a checked
// pointer; a return in it ends the lambda, whose HRESULT goes through automationCall. The out
// pointer is tested first, so a null one is E_INVALIDARG even when the model object is gone. As
// the body is a macro argument, a comma in it must stand inside parentheses; a declaration like
// `int a, b;` would split it in two.
#define KORR_ECU_OBJECT_CALL(out, body)                                                            \
    automation::automationCall(nullptr, [&]() -> HRESULT {                                         \
        if (!(out))                                                                                \
            return E_INVALIDARG;                                                                   \
        MetaObject* object = live();                                                               \
        if (!object)                                                                               \
            return E_POINTER;                                                                      \
        body                                                                                       \
    })

HRESULT ComEcuObject::GetReal(const AVariant* axes, AVariant* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = resultOf(object->readScaled(siteIndexOf(*object, axes)));
        return S_OK;
    });
}

HRESULT ComEcuObject::SetReal(const AVariant& value, const AVariant* axes)
{
    // A setter has no out pointer, so it passes `this`, which satisfies the check.
    return KORR_ECU_OBJECT_CALL(this, {
        object->writeScaled(varOf(value), siteIndexOf(*object, axes), kWriteMode);
        return S_OK;
    });
}

HRESULT ComEcuObject::GetRaw(const AVariant* axes, AVariant* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = resultOf(object->readRaw(siteIndexOf(*object, axes)));
        return S_OK;
    });
}

HRESULT ComEcuObject::SetRaw(const AVariant& value, const AVariant* axes)
{
    return KORR_ECU_OBJECT_CALL(this, {
        object->writeRaw(varOf(value), siteIndexOf(*object, axes), kWriteMode);
        return S_OK;
    });
}

HRESULT ComEcuObject::GetString(const AVariant* axes, String* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = object->valueText(siteIndexOf(*object, axes));
        return S_OK;
    });
}

HRESULT ComEcuObject::SetString(const AVariant& value, const AVariant* axes)
{
    // Whatever type the client sent is turned into text first, so a number is written by way of
    // its text form, not as a value.
    return KORR_ECU_OBJECT_CALL(this, {
        const String text = automation::toKorrVariant(value).toString();
        object->writeText(text, siteIndexOf(*object, axes), kWriteMode);
        return S_OK;
    });
}

HRESULT ComEcuObject::get_AxisCount(std::uint32_t* value)
{
    // A negative count is reported as 0; cast directly, -1 would read as 4294967295.
    return KORR_ECU_OBJECT_CALL(value, {
        *value = static_cast<std::uint32_t>(std::max(0, object->axisCount()));
        return S_OK;
    });
}

HRESULT ComEcuObject::get_SiteCount(std::uint32_t* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = static_cast<std::uint32_t>(std::max(0, object->siteCount()));
        return S_OK;
    });
}

HRESULT ComEcuObject::GetAxis(std::uint32_t axis, ComEcuObject** value)
{
    // Cleared ahead of the guarded call, so the caller finds null after every failure, including a
    // model object that is gone.
    if (value)
        *value = nullptr;
    // The range check precedes the resize, so a number like 4000000000 is refused before axes_
    // could grow to it. Asking first for axis 2 leaves the slots null, null, axis 2. The new
    // object's first reference belongs to axes_, and AddRef makes the caller's own; later calls
    // for that number return the same object.
    return KORR_ECU_OBJECT_CALL(value, {
        if (axis >= static_cast<std::uint32_t>(std::max(0, object->axisCount())))
            return E_INVALIDARG;
        MetaObject* axisObject = object->axis(static_cast<int>(axis));
        if (!axisObject)
            return E_INVALIDARG;
        if (axes_.size() <= axis)
            axes_.resize(axis + 1, nullptr);
        if (!axes_[axis])
            axes_[axis] = new ComEcuObject(axisObject);
        axes_[axis]->AddRef();
        *value = axes_[axis];
        return S_OK;
    });
}

HRESULT ComEcuObject::GetAttribute(const AVariant& name, String* result)
{
    return KORR_ECU_OBJECT_CALL(result, {
        *result = object->attribute(automation::toKorrVariant(name).toString());
        return S_OK;
    });
}

HRESULT ComEcuObject::HasAttribute(const AVariant& name, std::int32_t* result)
{
    // The answer is a 32-bit 1 or 0 rather than a VariantBool, which is why invokeMember returns
    // it as VT_I4.
    return KORR_ECU_OBJECT_CALL(result, {
        *result = object->hasAttribute(automation::toKorrVariant(name).toString()) ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComEcuObject::RawFromReal(const AVariant& real, const AVariant* axes, AVariant* raw)
{
    return KORR_ECU_OBJECT_CALL(raw, {
        *raw = resultOf(object->scaledToRaw(varOf(real), siteIndexOf(*object, axes)));
        return S_OK;
    });
}

HRESULT ComEcuObject::RealFromRaw(const AVariant& raw, const AVariant* axes, AVariant* real)
{
    return KORR_ECU_OBJECT_CALL(real, {
        *real = resultOf(object->rawToScaled(varOf(raw), siteIndexOf(*object, axes)));
        return S_OK;
    });
}

// The axes parameter has no name because it is not used: the text is made from the raw value
// alone, although invokeMember passes the argument on.
HRESULT ComEcuObject::StringFromRaw(const AVariant& raw, const AVariant*, String* result)
{
    return KORR_ECU_OBJECT_CALL(result, {
        *result = object->rawToText(varOf(raw));
        return S_OK;
    });
}

HRESULT ComEcuObject::get_index(std::uint32_t* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = static_cast<std::uint32_t>(object->vdfIndex());
        return S_OK;
    });
}

HRESULT ComEcuObject::get_name(String* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = object->text(MetaObject::TextKind::Name);
        return S_OK;
    });
}

HRESULT ComEcuObject::get_Description(String* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = object->text(MetaObject::TextKind::Description);
        return S_OK;
    });
}

HRESULT ComEcuObject::get_Units(String* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = object->units();
        return S_OK;
    });
}

HRESULT ComEcuObject::get_ElementSize(std::uint32_t* value)
{
    // The size is that of the element at index 0 and stands for the whole object.
    return KORR_ECU_OBJECT_CALL(value, {
        *value = object->address(0).size;
        return S_OK;
    });
}

HRESULT ComEcuObject::get_Address(std::uint64_t* value)
{
    // Both parts are widened before the shift, since shifting a 32-bit value by 48 is undefined.
    // Page 2 with address 0x1234 gives 0x0002000000001234.
    return KORR_ECU_OBJECT_CALL(value, {
        const vellora::EcuDataRef ref = object->address(0);
        *value = std::uint64_t(ref.address) | (std::uint64_t(ref.page) << 48);
        return S_OK;
    });
}

HRESULT ComEcuObject::get_IsBit(automation::VariantBool* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = oneOrZero(object->isBit());
        return S_OK;
    });
}

HRESULT ComEcuObject::get_IsReadOnly(automation::VariantBool* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        *value = oneOrZero(object->isReadOnly());
        return S_OK;
    });
}

HRESULT ComEcuObject::get_IsSigned(automation::VariantBool* value)
{
    // The sign is one bit of the raw type's code, so it is masked out and not compared with whole
    // type codes.
    return KORR_ECU_OBJECT_CALL(value, {
        *value = oneOrZero((object->rawType() & vellora::VarType::SignedBit) != 0);
        return S_OK;
    });
}

// Serves the four limit properties. The raw ends come from the type alone, so an unsigned byte
// gives 0 and 255 whatever the object now contains; the real limits are those same ends converted
// by realFromRaw, without a site.
HRESULT ComEcuObject::limit(bool maximum, bool real, AVariant* value)
{
    return KORR_ECU_OBJECT_CALL(value, {
        if (!object->asEcuObject())
            return E_NOTIMPL;
        const std::uint32_t type = object->rawType();
        const Var raw = maximum ? Var::typeMaximum(type) : Var::typeMinimum(type);
        *value = resultOf(real ? object->realFromRaw(raw) : raw);
        return S_OK;
    });
}

#undef KORR_ECU_OBJECT_CALL

HRESULT ComEcuObject::get_MaxRaw(AVariant* value)
{
    return limit(true, false, value);
}
HRESULT ComEcuObject::get_MinRaw(AVariant* value)
{
    return limit(false, false, value);
}
HRESULT ComEcuObject::get_MaxReal(AVariant* value)
{
    return limit(true, true, value);
}
HRESULT ComEcuObject::get_MinReal(AVariant* value)
{
    return limit(false, true, value);
}

// Runs inside catalogueInvoke, which has already converted the arguments. Members that yield a
// VARIANT write straight into the result; the others fill a local that is packed afterwards. A
// failure code returned here reaches the Invoke client as DISP_E_EXCEPTION with that code in the
// exception information.
HRESULT ComEcuObject::invokeMember(automation::MemberCall& call)
{
    const auto& args = call.args;
    AVariant& out = call.result;
    String text;
    std::uint32_t number = 0;
    automation::VariantBool flag = 0;
    HRESULT hr = S_OK;
    // The inner call is evaluated before the lambda runs, so text is already filled when it is
    // read here. On failure the result stays untouched; withUInt and withBool work the same way.
    const auto withText = [&](HRESULT result) {
        if (succeeded(result))
            out = AVariant::ofBstr(text);
        return result;
    };
    const auto withUInt = [&](HRESULT result) {
        if (succeeded(result)) {
            out.vt = automation::VT_UINT;
            out.uintVal = number;
        }
        return result;
    };
    const auto withBool = [&](HRESULT result) {
        if (succeeded(result)) {
            out.vt = automation::VT_BOOL;
            out.boolVal = flag;
        }
        return result;
    };
    // The ids must agree with the interface's catalogue rows, so a new member needs its row and
    // its case together. The row's kind is not looked at.
    switch (call.member->id) {
    case 1:
        return GetReal(axesArgument(call, 0), &out);
    case 2:
        // at() throws if the value is absent, and the dispatch turns that into E_UNEXPECTED; the
        // optional axes go through axesArgument, which accepts a short list.
        return SetReal(args.at(0), axesArgument(call, 1));
    case 3:
        return GetRaw(axesArgument(call, 0), &out);
    case 4:
        return SetRaw(args.at(0), axesArgument(call, 1));
    case 5:
        return withText(GetString(axesArgument(call, 0), &text));
    case 6:
        return SetString(args.at(0), axesArgument(call, 1));
    case 7:
        return withUInt(get_AxisCount(&number));
    case 8:
        return withUInt(get_SiteCount(&number));
    case 9: {
        ComEcuObject* axis = nullptr;
        // Reads the union field without looking at vt, relying on the dispatch having converted
        // the argument to the unsigned parameter type.
        hr = GetAxis(args.at(0).uintVal, &axis);
        if (succeeded(hr)) {
            // For a new axis the count goes 1 for axes_, 2 for GetAxis's caller, 3 for the result,
            // then back to 2 with the Release; without it the axis would never be freed.
            out = AVariant::ofDispatch(axis);
            axis->Release(); // the result holds the reference now
        }
        return hr;
    }
    case 10:
        return withText(GetAttribute(args.at(0), &text));
    case 11: {
        std::int32_t has = 0;
        hr = HasAttribute(args.at(0), &has);
        if (succeeded(hr))
            out = AVariant::ofI4(has);
        return hr;
    }
    case 12:
        return RawFromReal(args.at(0), axesArgument(call, 1), &out);
    case 13:
        return RealFromRaw(args.at(0), axesArgument(call, 1), &out);
    case 14:
        return withText(StringFromRaw(args.at(0), axesArgument(call, 1), &text));
    case 15:
        return withUInt(get_index(&number));
    case 16:
        return withText(get_name(&text));
    case 17:
        return withText(get_Description(&text));
    case 18:
        return withText(get_Units(&text));
    case 19:
        return withUInt(get_ElementSize(&number));
    case 20: {
        std::uint64_t address = 0;
        hr = get_Address(&address);
        // Needs the 64-bit type, since the page lies above bit 47 and would be lost in a 32-bit
        // result.
        if (succeeded(hr))
            out = AVariant::ofUI8(address);
        return hr;
    }
    case 21:
        return withBool(get_IsBit(&flag));
    case 22:
        return withBool(get_IsReadOnly(&flag));
    case 23:
        return withBool(get_IsSigned(&flag));
    case 24:
        return get_MaxRaw(&out);
    case 25:
        return get_MinRaw(&out);
    case 26:
        return get_MaxReal(&out);
    case 27:
        return get_MinReal(&out);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace korr
