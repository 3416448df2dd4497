// The ECU item script types: EcuItem, EcuItemIndexed, EcuObject,
// EcuObjectScaled and the kinds built on them. Each type's template carries
// the members of its whole chain as its own; each member checks the wrapped
// object against the class of its own level.
#include "app/scripting/v8/EcuScriptTypes.h"

#include "ecu/objects/Category.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfItem.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace txcore {

namespace {

using vellora::MetaObject;
using vellora::SiteIndex;
using vellora::Var;

// Every write a script starts carries these write flags.
constexpr std::uint8_t kScriptWriteFlags = 2;

// The site list of the `axes` argument at `position`: the empty list when
// there is none or it is no array. An element whose conversion throws ends
// the call with that exception.
SiteIndex sitesArgument(const JSCall& call, int position)
{
    // For axes = [2, null, 5, 9] the loop collects 2, no value and 5, and siteIndexFromList makes
    // that count 3 with the indices 2, 0, 5. A single number instead of an array, such as
    // getRaw(2), counts as no site list at all.
    v8::Local<v8::Value> value = call.value(position);
    if (!value->IsArray())
        return SiteIndex();
    v8::Local<v8::Context> context = call.current();
    v8::Local<v8::Array> array = value.As<v8::Array>();
    // Taken once, before any element is read, because a getter on an element can change the array.
    // An element that has disappeared by then reads as undefined and ends up as index 0.
    const std::uint32_t length = array->Length();
    std::vector<std::optional<std::int32_t>> first;
    for (std::uint32_t i = 0; i < length && i < 3; ++i) {
        v8::Local<v8::Value> element;
        // An empty result means that script code threw while the element was read. V8 already
        // holds that exception, so JSPendingException only has to unwind the C++ frames.
        if (!array->Get(context, i).ToLocal(&element))
            throw JSPendingException();
        // Sorted out before the conversion so that it stays distinct as "no value". Holes in the
        // array read as undefined and take this path too.
        if (element->IsNullOrUndefined()) {
            first.emplace_back();
            continue;
        }
        std::int32_t index = 0;
        if (!scriptToInt(context, element, index))
            throw JSPendingException();
        first.emplace_back(index);
    }
    return siteIndexFromList(length, first);
}

using Info = v8::PropertyCallbackInfo<v8::Value>;
using Args = v8::FunctionCallbackInfo<v8::Value>;

// The receiver once the arguments are converted (liveReceiver).
template <class T = MetaObject, class CallbackInfo>
T& live(const CallbackInfo& info)
{
    // The methods below ignore the reference jsMethod hands them and call this after the last
    // argument is converted. Conversions can run script code that releases the item, and a
    // reference taken earlier would then dangle.
    return liveReceiver<T>(info.GetIsolate(), info.Holder());
}

// A read-only property of level T whose value is read(self).
#define KORR_ECU_GETTER(Type, member, T, expression)                                               \
    void TxJs_##Type##_##member(v8::Local<v8::Name>, const Info& info)                             \
    {                                                                                              \
        jsGetter<T>(info, [&](T& self, const JSCall& call) { call.result(expression); });          \
    }

// ---- EcuItem (any vellora::MetaObject) ----

KORR_ECU_GETTER(EcuItem, axisCount, MetaObject, std::uint32_t(std::max(self.axisCount(), 0)))
KORR_ECU_GETTER(EcuItem, siteCount, MetaObject, std::uint32_t(std::max(self.siteCount(), 0)))
KORR_ECU_GETTER(EcuItem, name, MetaObject, self.name())
KORR_ECU_GETTER(EcuItem, units, MetaObject, self.units())
KORR_ECU_GETTER(EcuItem, description, MetaObject, self.text(MetaObject::TextKind::Description))
KORR_ECU_GETTER(EcuItem, typeName, MetaObject, self.text(MetaObject::TextKind::TypeName))
KORR_ECU_GETTER(EcuItem, isConvertibleToReal, MetaObject, self.isConvertibleToReal())

void TxJs_EcuItem_axes(v8::Local<v8::Name> name, const Info& info)
{
    jsGetter<MetaObject>(info, [&](MetaObject& self, const JSCall& call) {
        v8::Isolate* isolate = call.isolate();
        v8::Local<v8::Context> local = call.current();
        v8::Local<v8::Object> holder = info.Holder();
        jscript::Context* context = jscript::contextOfObject(holder);
        // raiseScriptException leaves by a C++ exception; the context is dereferenced further down
        // without another test.
        if (!context)
            raiseScriptException(isolate, korr::translate(L"Invalid context"));
        // Matters for objects that cannot take new properties: their array sits in a private
        // field, and this lookup makes later reads return that same array instead of building a
        // new one.
        v8::Local<v8::Value> kept = keptAccessorValue(local, holder, name);
        if (!kept.IsEmpty()) {
            call.setResult(kept);
            return;
        }
        const int count = std::max(self.axisCount(), 0);
        // Created at full length, so an axis the item cannot supply leaves a hole and the others
        // keep their positions. With axes 0 and 2 present, the array has length 3 and nothing at
        // index 1.
        v8::Local<v8::Array> array = v8::Array::New(isolate, count);
        for (int i = 0; i < count; ++i)
            if (MetaObject* axis = self.axis(i))
                // An own element: a setter a script put on Array.prototype
                // is not called.
                if (array
                        ->CreateDataProperty(local, std::uint32_t(i),
                                             wrapEcuItem(*context, axis, JSTemplateSlot::EcuItem))
                        .IsNothing())
                    throw JSPendingException();
        // From now on a plain data property of this object: later reads give
        // the same array, with whatever the script did to it.
        if (!keepAccessorValue(local, holder, name, array))
            throw JSPendingException();
        // Reached only after the array was stored, so what the script receives is the array later
        // reads will find.
        call.setResult(array);
    });
}

void TxJs_EcuItem_outputValue(v8::Local<v8::Name>, const Info& info)
{
    jsGetter<MetaObject>(info, [&](MetaObject& self, const JSCall& call) {
        // Used without a clamp: a negative number passes the calibration test and lands in the
        // default branch, which gives undefined.
        const int axes = self.axisCount();
        if (axes > 0 && !self.calibration()) {
            call.setResult(v8::Undefined(call.isolate())); // no calibration holds it
            return;
        }
        // The number of axes picks the kind of read. An item without axes is read directly, one
        // with one or two axes is interpolated at the current axis positions, and three or more
        // axes give undefined.
        switch (axes) {
        case 0:
            call.result(self.readScaled({}));
            break;
        case 1:
            call.result(self.interpolate1(self.axisPosition(0)));
            break;
        case 2:
            call.result(self.interpolate2(self.axisPosition(0), self.axisPosition(1)));
            break;
        default:
            call.setResult(v8::Undefined(call.isolate()));
            break;
        }
    });
}

void TxJs_EcuItem_getRaw(const Args& info)
{
    // The three read methods share one pattern: convert the sites, fetch the live item, read. With
    // no argument the site list is empty, and the item receives it as such.
    jsMethod<MetaObject>(info, 0, [&](MetaObject&, const JSCall& call) {
        const SiteIndex sites = sitesArgument(call, 0);
        call.result(live(info).readRaw(sites));
    });
}

void TxJs_EcuItem_getReal(const Args& info)
{
    jsMethod<MetaObject>(info, 0, [&](MetaObject&, const JSCall& call) {
        const SiteIndex sites = sitesArgument(call, 0);
        call.result(live(info).readScaled(sites));
    });
}

void TxJs_EcuItem_getString(const Args& info)
{
    jsMethod<MetaObject>(info, 0, [&](MetaObject&, const JSCall& call) {
        const SiteIndex sites = sitesArgument(call, 0);
        call.result(live(info).valueText(sites));
    });
}

void TxJs_EcuItem_setRaw(const Args& info)
{
    // The write methods convert the value first and the sites second, so a script whose
    // conversions have side effects sees them in argument order. The item is fetched last and gets
    // nothing if either conversion throws.
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        const Var value = call.var(0);
        const SiteIndex sites = sitesArgument(call, 1);
        // The result of the write goes back to the script. The property setters further down drop
        // it, so a script that needs the outcome has to use the methods.
        call.result(live(info).writeRaw(value, sites, kScriptWriteFlags));
    });
}

void TxJs_EcuItem_setReal(const Args& info)
{
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        const Var value = call.var(0);
        const SiteIndex sites = sitesArgument(call, 1);
        call.result(live(info).writeScaled(value, sites, kScriptWriteFlags));
    });
}

void TxJs_EcuItem_setString(const Args& info)
{
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        // Taken as text, not as a Var, so a number passed by a script is converted to its string
        // form before writeText sees it.
        const korr::String text = call.string(0);
        const SiteIndex sites = sitesArgument(call, 1);
        call.result(live(info).writeText(text, sites, kScriptWriteFlags));
    });
}

void TxJs_EcuItem_realFromRaw(const Args& info)
{
    // This method and rawFromReal convert a given value and write nothing, so no write flags are
    // passed. The sites go along as they do for a write.
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        const Var value = call.var(0);
        const SiteIndex sites = sitesArgument(call, 1);
        call.result(live(info).rawToScaled(value, sites));
    });
}

void TxJs_EcuItem_rawFromReal(const Args& info)
{
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        const Var value = call.var(0);
        const SiteIndex sites = sitesArgument(call, 1);
        call.result(live(info).scaledToRaw(value, sites));
    });
}

void TxJs_EcuItem_hasAttribute(const Args& info)
{
    // The attribute name is an argument like any other: its toString may run script code, hence
    // the live lookup after it. The same holds for getAttribute.
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        const korr::String name = call.string(0);
        call.result(live(info).hasAttribute(name));
    });
}

void TxJs_EcuItem_getAttribute(const Args& info)
{
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        const korr::String name = call.string(0);
        call.result(live(info).attribute(name));
    });
}

void TxJs_EcuItem_getAxisChannel(const Args& info)
{
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        const int axis = call.toInt(0);
        // An axis without a channel gives a null pointer, which wrapEcuItem turns into script
        // null. The EcuChannel slot is named directly, since the static type is already Parameter
        // and the class need not be searched for.
        vellora::Parameter* channel = live(info).axisChannel(axis);
        call.setResult(wrapEcuItem(*call.context(), channel, JSTemplateSlot::EcuChannel));
    });
}

void TxJs_EcuItem_getAxisPosition(const Args& info)
{
    jsMethod<MetaObject>(info, 1, [&](MetaObject&, const JSCall& call) {
        // The number goes to the model as converted; no range check is made at this level.
        const int axis = call.toInt(0);
        call.result(live(info).axisPosition(axis));
    });
}

// ---- EcuItemIndexed (vellora::VdfItem) ----

using vellora::VdfItem;
// These getters require a VdfItem, not just a MetaObject. vdfIndex goes through scriptItemIndex,
// so a log-map target reports the same number under which the collections cache it.
KORR_ECU_GETTER(EcuItemIndexed, isIgnoredInCompareAndConvert, VdfItem,
                self.isIgnoredInCompareAndConvert())
KORR_ECU_GETTER(EcuItemIndexed, dependencyCount, VdfItem, std::int32_t(self.dependencyCount()))
KORR_ECU_GETTER(EcuItemIndexed, vdfIndex, VdfItem, scriptItemIndex(self))
KORR_ECU_GETTER(EcuItemIndexed, identifier, VdfItem, self.identifier())
KORR_ECU_GETTER(EcuItemIndexed, longIdentifier, VdfItem, self.longIdentifier())
KORR_ECU_GETTER(EcuItemIndexed, displayIdentifier, VdfItem, self.displayIdentifier())

// ---- EcuObject (vellora::EcuObject) ----

using vellora::EcuObject;
// Pointers and containers of the model do not reach the script from this level: hasEnumeration
// reduces the enumeration to a yes or no, and profileCount gives only the size of the list.
KORR_ECU_GETTER(EcuObject, isBit, EcuObject, self.isBit())
KORR_ECU_GETTER(EcuObject, isReadOnly, EcuObject, self.isReadOnly())
KORR_ECU_GETTER(EcuObject, isSigned, EcuObject, self.isSigned())
KORR_ECU_GETTER(EcuObject, hasEnumeration, EcuObject, self.enumeration() != nullptr)
KORR_ECU_GETTER(EcuObject, profileCount, EcuObject, std::uint32_t(self.profiles().size()))
KORR_ECU_GETTER(EcuObject, elementSizeBytes, EcuObject, self.elementSize())
KORR_ECU_GETTER(EcuObject, address, EcuObject, self.baseAddress())

// minRaw, maxRaw, minReal, maxReal.
template <bool Real, bool Maximum>
void ecuObjectRange(v8::Local<v8::Name>, const Info& info)
{
    // One body serves four properties. The model delivers both ends of a range together, so Real
    // chooses which range is asked for at compile time and Maximum which end is returned; maxRaw,
    // for example, is <false, true>.
    jsGetter<EcuObject>(info, [](EcuObject& self, const JSCall& call) {
        Var minimum, maximum;
        if constexpr (Real)
            self.realRange(minimum, maximum, 0);
        else
            self.rawRange(minimum, maximum);
        call.result(Maximum ? maximum : minimum);
    });
}

// ---- EcuObjectScaled (vellora::ComType; mask: any vellora::MetaObject) ----

using vellora::ComType;
// Most getters here demand a ComType; mask accepts a plain MetaObject and returns its bits as an
// unsigned 64-bit Var. isFloatingPointRaw is true only when the object has neither an enumeration
// nor a bit type and its floating-point flag is set.
KORR_ECU_GETTER(EcuObjectScaled, isFloatingPoint, ComType, self.isFloatingPoint())
KORR_ECU_GETTER(EcuObjectScaled, isFloatingPointRaw, ComType,
                !self.enumeration() && !self.isBit() && self.floatingPointFlag())
KORR_ECU_GETTER(EcuObjectScaled, isMasked, ComType, self.isMasked())
KORR_ECU_GETTER(EcuObjectScaled, isReciprocal, ComType,
                static_cast<MetaObject&>(self).isReciprocal())
KORR_ECU_GETTER(EcuObjectScaled, isCommCode, ComType, self.isCommCode())
KORR_ECU_GETTER(EcuObjectScaled, hasFunctionTable, ComType, self.functionTable() != nullptr)
KORR_ECU_GETTER(EcuObjectScaled, hasUserScalar, ComType, self.scalingSource() != nullptr)
KORR_ECU_GETTER(EcuObjectScaled, maximum, ComType, self.maximum())
KORR_ECU_GETTER(EcuObjectScaled, minimum, ComType, self.minimum())
KORR_ECU_GETTER(EcuObjectScaled, c, ComType, self.offset())
KORR_ECU_GETTER(EcuObjectScaled, mask, MetaObject, Var(self.mask(), vellora::VarType::UInt64))

// m of y = m x + c, divided by the divisor when the scaling has one.
Var scaledMultiplier(const ComType& object)
{
    // A scale of 3 with a divisor of 4 gives 0.75, always as a double. An undefined divisor or one
    // of 0 is ignored, which avoids a division by zero, and the scale is returned with the type it
    // has.
    const Var& divisor = object.denominator();
    if (divisor.isDefined() && divisor.toDouble() != 0.0)
        return Var::ofDouble(object.scale().toDouble() / divisor.toDouble());
    return object.scale();
}
KORR_ECU_GETTER(EcuObjectScaled, m, ComType, scaledMultiplier(self))

// ---- EcuChannel and EcuOption value properties (any vellora::MetaObject) ----

KORR_ECU_GETTER(EcuValue, value, MetaObject, self.readScaled({}))
KORR_ECU_GETTER(EcuValue, raw, MetaObject, self.readRaw({}))
KORR_ECU_GETTER(EcuValue, text, MetaObject, self.valueText({}))

// The setters drop the write's result: a refused value raises nothing.
void TxJs_EcuValue_setValue(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                            const v8::PropertyCallbackInfo<void>& info)
{
    // The three setters follow the methods' order: convert the assigned value, then fetch the live
    // item and write with an empty site list. A conversion that throws leaves the item unwritten.
    jsSetter<MetaObject>(value, info, [&](MetaObject&, const JSCall& call) {
        const Var assigned = call.var(0);
        live(info).writeScaled(assigned, {}, kScriptWriteFlags);
    });
}

void TxJs_EcuValue_setRaw(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                          const v8::PropertyCallbackInfo<void>& info)
{
    jsSetter<MetaObject>(value, info, [&](MetaObject&, const JSCall& call) {
        const Var assigned = call.var(0);
        live(info).writeRaw(assigned, {}, kScriptWriteFlags);
    });
}

void TxJs_EcuValue_setText(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                           const v8::PropertyCallbackInfo<void>& info)
{
    jsSetter<MetaObject>(value, info, [&](MetaObject&, const JSCall& call) {
        // Assigning a number to `text` writes its string form, unlike `value` and `raw`, which
        // pass on a Var.
        const korr::String assigned = call.string(0);
        live(info).writeText(assigned, {}, kScriptWriteFlags);
    });
}

// ---- EcuCategory (vellora::Category) ----

using vellora::Category;
// Categories are linked by number: the script gets the parent's index, not an item object for it.
KORR_ECU_GETTER(EcuCategory, displayName, Category, self.displayName())
KORR_ECU_GETTER(EcuCategory, parentIndex, Category, self.parentIndex())

// ---- EcuUserScalar (vellora::UserScalar) ----

using vellora::UserScalar;
// Registered only for user scalars, which do not carry the EcuObjectScaled members. The equal
// names m, c and isFloatingPoint therefore never meet on one template.
KORR_ECU_GETTER(EcuUserScalar, isFloatingPoint, UserScalar, self.isFloatingPoint())
KORR_ECU_GETTER(EcuUserScalar, m, UserScalar, self.m())
KORR_ECU_GETTER(EcuUserScalar, c, UserScalar, self.c())

// The site whose scaling a scalar applies: the first index, none without.
int scalarSite(const SiteIndex& sites)
{
    // The sites [3, 1] give 3 and an empty list gives -1. The limit keeps the unsigned index
    // within int; a larger one would turn negative in the cast and could be taken for "no site".
    return sites.count > 0 ? int(std::min<std::uint32_t>(sites.index[0], 0x7FFFFFFF)) : -1;
}

void TxJs_EcuUserScalar_apply(const Args& info)
{
    jsMethod<UserScalar>(info, 1, [&](UserScalar&, const JSCall& call) {
        const Var value = call.var(0);
        // A full site list is converted although only its first index counts, so a throwing second
        // or third element still ends the call.
        const int site = scalarSite(sitesArgument(call, 1));
        call.result(live<UserScalar>(info).apply(value, site));
    });
}

void TxJs_EcuUserScalar_applyInverse(const Args& info)
{
    // The counterpart of apply(), with the same arguments and the same treatment of sites.
    jsMethod<UserScalar>(info, 1, [&](UserScalar&, const JSCall& call) {
        const Var value = call.var(0);
        const int site = scalarSite(sitesArgument(call, 1));
        call.result(live<UserScalar>(info).applyInverse(value, site));
    });
}

#undef KORR_ECU_GETTER

// ---- Registration, from the top of each chain down ----

// One function template under two names: the same function object.
void methodPair(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t, const char* first,
                const char* second, v8::FunctionCallback callback)
{
    v8::Local<v8::FunctionTemplate> function = v8::FunctionTemplate::New(isolate, callback);
    // Two separate templates would give two function objects, and a script comparing
    // item.getString with item.getText would find them different.
    t->Set(isolate, first, function);
    t->Set(isolate, second, function);
}

// The base of every chain: the other register functions reach it through their own base level. A
// member added here shows up on every item type.
void registerEcuItem(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    jsAddAccessor(i, t, "axisCount", TxJs_EcuItem_axisCount);
    jsAddAccessor(i, t, "siteCount", TxJs_EcuItem_siteCount);
    jsAddAccessor(i, t, "name", TxJs_EcuItem_name);
    jsAddAccessor(i, t, "units", TxJs_EcuItem_units);
    jsAddAccessor(i, t, "description", TxJs_EcuItem_description);
    jsAddAccessor(i, t, "typeName", TxJs_EcuItem_typeName);
    jsAddAccessor(i, t, "isConvertibleToReal", TxJs_EcuItem_isConvertibleToReal);
    jsAddAccessor(i, t, "axes", TxJs_EcuItem_axes);
    jsAddAccessor(i, t, "outputValue", TxJs_EcuItem_outputValue);
    jsAddMethod(i, t, "getRaw", TxJs_EcuItem_getRaw);
    jsAddMethod(i, t, "getReal", TxJs_EcuItem_getReal);
    methodPair(i, t, "getString", "getText", TxJs_EcuItem_getString);
    jsAddMethod(i, t, "setRaw", TxJs_EcuItem_setRaw);
    jsAddMethod(i, t, "setReal", TxJs_EcuItem_setReal);
    methodPair(i, t, "setString", "setText", TxJs_EcuItem_setString);
    jsAddMethod(i, t, "realFromRaw", TxJs_EcuItem_realFromRaw);
    jsAddMethod(i, t, "rawFromReal", TxJs_EcuItem_rawFromReal);
    jsAddMethod(i, t, "hasAttribute", TxJs_EcuItem_hasAttribute);
    jsAddMethod(i, t, "getAttribute", TxJs_EcuItem_getAttribute);
    jsAddMethod(i, t, "getAxisChannel", TxJs_EcuItem_getAxisChannel);
    jsAddMethod(i, t, "getAxisPosition", TxJs_EcuItem_getAxisPosition);
}

void registerEcuItemIndexed(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    // The base level's members are put on this same template instead of being inherited through a
    // prototype. Leaving out this call would take name, getRaw and the rest away from every type
    // built on this one.
    registerEcuItem(i, t);
    jsAddAccessor(i, t, "isIgnoredInCompareAndConvert",
                  TxJs_EcuItemIndexed_isIgnoredInCompareAndConvert);
    jsAddAccessor(i, t, "dependencyCount", TxJs_EcuItemIndexed_dependencyCount);
    jsAddAccessor(i, t, "vdfIndex", TxJs_EcuItemIndexed_vdfIndex);
    jsAddAccessor(i, t, "identifier", TxJs_EcuItemIndexed_identifier);
    jsAddAccessor(i, t, "longIdentifier", TxJs_EcuItemIndexed_longIdentifier);
    jsAddAccessor(i, t, "displayIdentifier", TxJs_EcuItemIndexed_displayIdentifier);
}

void registerEcuObject(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    // Brings in both levels above. Strings stop at this level, while tables, maps, channels and
    // options go on to the scaled one.
    registerEcuItemIndexed(i, t);
    jsAddAccessor(i, t, "isBit", TxJs_EcuObject_isBit);
    jsAddAccessor(i, t, "isReadOnly", TxJs_EcuObject_isReadOnly);
    jsAddAccessor(i, t, "isSigned", TxJs_EcuObject_isSigned);
    jsAddAccessor(i, t, "hasEnumeration", TxJs_EcuObject_hasEnumeration);
    // The template arguments are Real, then Maximum; swapping them would exchange maxRaw and
    // minReal.
    jsAddAccessor(i, t, "minRaw", ecuObjectRange<false, false>);
    jsAddAccessor(i, t, "maxRaw", ecuObjectRange<false, true>);
    jsAddAccessor(i, t, "minReal", ecuObjectRange<true, false>);
    jsAddAccessor(i, t, "maxReal", ecuObjectRange<true, true>);
    jsAddAccessor(i, t, "profileCount", TxJs_EcuObject_profileCount);
    jsAddAccessor(i, t, "elementSizeBytes", TxJs_EcuObject_elementSizeBytes);
    jsAddAccessor(i, t, "address", TxJs_EcuObject_address);
}

void registerEcuObjectScaled(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    registerEcuObject(i, t);
    jsAddAccessor(i, t, "isFloatingPoint", TxJs_EcuObjectScaled_isFloatingPoint);
    jsAddAccessor(i, t, "isFloatingPointRaw", TxJs_EcuObjectScaled_isFloatingPointRaw);
    jsAddAccessor(i, t, "isMasked", TxJs_EcuObjectScaled_isMasked);
    jsAddAccessor(i, t, "isReciprocal", TxJs_EcuObjectScaled_isReciprocal);
    jsAddAccessor(i, t, "isCommCode", TxJs_EcuObjectScaled_isCommCode);
    jsAddAccessor(i, t, "hasFunctionTable", TxJs_EcuObjectScaled_hasFunctionTable);
    jsAddAccessor(i, t, "hasUserScalar", TxJs_EcuObjectScaled_hasUserScalar);
    jsAddAccessor(i, t, "maximum", TxJs_EcuObjectScaled_maximum);
    jsAddAccessor(i, t, "minimum", TxJs_EcuObjectScaled_minimum);
    jsAddAccessor(i, t, "m", TxJs_EcuObjectScaled_m);
    jsAddAccessor(i, t, "c", TxJs_EcuObjectScaled_c);
    jsAddAccessor(i, t, "mask", TxJs_EcuObjectScaled_mask);
}

// The widest item type, for channels and options: it adds the four properties here that can be
// assigned. `value` and `real` are two names for the same scaled read and write.
void registerValueObject(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    registerEcuObjectScaled(i, t);
    jsAddAccessor(i, t, "value", TxJs_EcuValue_value, TxJs_EcuValue_setValue);
    jsAddAccessor(i, t, "real", TxJs_EcuValue_value, TxJs_EcuValue_setValue);
    jsAddAccessor(i, t, "raw", TxJs_EcuValue_raw, TxJs_EcuValue_setRaw);
    jsAddAccessor(i, t, "text", TxJs_EcuValue_text, TxJs_EcuValue_setText);
}

void registerEcuCategory(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    // Builds on the indexed level directly, so a category has no address, range or scaling
    // properties.
    registerEcuItemIndexed(i, t);
    jsAddAccessor(i, t, "displayName", TxJs_EcuCategory_displayName);
    jsAddAccessor(i, t, "parentIndex", TxJs_EcuCategory_parentIndex);
}

void registerEcuUserScalar(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    // Leaves out the EcuObject levels, because a UserScalar is checked as its own class and offers
    // its scaling through apply() and applyInverse().
    registerEcuItemIndexed(i, t);
    jsAddAccessor(i, t, "isFloatingPoint", TxJs_EcuUserScalar_isFloatingPoint);
    jsAddAccessor(i, t, "m", TxJs_EcuUserScalar_m);
    jsAddAccessor(i, t, "c", TxJs_EcuUserScalar_c);
    jsAddMethod(i, t, "apply", TxJs_EcuUserScalar_apply);
    jsAddMethod(i, t, "applyInverse", TxJs_EcuUserScalar_applyInverse);
}

// The script types as the template cache knows them.
template <int Slot>
struct EcuItemScriptClass
{
    static constexpr int kTemplateSlot = Slot;
    static void registerMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
    {
        // Hands the slot to the one switch that knows the member sets, so no item slot needs a
        // class written by hand.
        registerEcuItemMembers(Slot, isolate, t);
    }
};

using TemplateGetter = v8::Local<v8::ObjectTemplate> (*)(jscript::Context&);

// Wraps the compile-time slot in a plain function, whose address can be stored in an array and
// picked by a run-time number.
template <int Slot>
v8::Local<v8::ObjectTemplate> templateOf(jscript::Context& context)
{
    return context.templates().get<EcuItemScriptClass<Slot>>();
}

// The item slots are one run of fifteen in the slot list; a line put among
// them would give a collection or another type an item's template.
static_assert(JSTemplateSlot::EcuUserScalar - JSTemplateSlot::EcuItem + 1 == 15);

// One getter per item slot, in slot order.
template <int... I>
constexpr std::array<TemplateGetter, sizeof...(I)>
itemTemplateGetters(std::integer_sequence<int, I...>)
{
    // The pack expands to one function pointer per slot: I = 0 gives the getter for EcuItem, I = 1
    // the one for the slot after it, and so on up to EcuUserScalar.
    return {&templateOf<JSTemplateSlot::EcuItem + I>...};
}

// Computed at compile time. Position in the array is slot minus EcuItem, a relation itemTemplate
// depends on.
constexpr auto kItemTemplates = itemTemplateGetters(
    std::make_integer_sequence<int, JSTemplateSlot::EcuUserScalar - JSTemplateSlot::EcuItem + 1>());

v8::Local<v8::ObjectTemplate> itemTemplate(jscript::Context& context, int slot)
{
    // Keeps the subtraction below within the array: a slot outside the item run falls back to the
    // plain item, which is position 0.
    if (!isEcuItemSlot(slot))
        slot = JSTemplateSlot::EcuItem;
    return kItemTemplates[std::size_t(slot - JSTemplateSlot::EcuItem)](context);
}

} // namespace

void registerEcuItemMembers(int slot, v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t)
{
    namespace T = JSTemplateSlot;
    // Types with equal member sets share a case. They still have templates of their own, because
    // each slot is registered separately.
    switch (slot) {
    case T::EcuItem:
        registerEcuItem(isolate, t);
        break;
    // These types add no members of their own here; region, log map and log-map target objects
    // offer just what an indexed item does.
    case T::EcuItemIndexed:
    case T::EcuRegion:
    case T::EcuLogMap:
    case T::EcuLogMapTarget:
        registerEcuItemIndexed(isolate, t);
        break;
    case T::EcuObject:
    case T::EcuString:
        registerEcuObject(isolate, t);
        break;
    // These carry the scaling properties but not `value` or `raw`. Scripts reach their cells
    // through getReal, setRaw and the like, with a site list.
    case T::EcuObjectScaled:
    case T::EcuTable:
    case T::EcuMap:
    case T::EcuChannelTable:
        registerEcuObjectScaled(isolate, t);
        break;
    case T::EcuChannel:
    case T::EcuOption:
        registerValueObject(isolate, t);
        break;
    case T::EcuCategory:
        registerEcuCategory(isolate, t);
        break;
    case T::EcuUserScalar:
        registerEcuUserScalar(isolate, t);
        break;
    default: // not an item slot: the plain item's members
        registerEcuItem(isolate, t);
        break;
    }
}

int scriptTypeOf(vellora::MetaObject& item)
{
    namespace T = JSTemplateSlot;
    // The order decides the result. The particular kinds are asked first and asComType,
    // asEcuObject and asVdfItem last, from narrow to wide. Asked the other way round, an object
    // that answers to several of them would get the wider type and lose members such as `value`.
    if (item.asParameter())
        return T::EcuChannel;
    if (item.asOption())
        return T::EcuOption;
    if (item.asTable())
        return T::EcuTable;
    if (item.asMap())
        return T::EcuMap;
    if (item.asParameterTable())
        return T::EcuChannelTable;
    if (item.asEcuString())
        return T::EcuString;
    if (item.asRegion())
        return T::EcuRegion;
    if (item.asLogMap())
        return T::EcuLogMap;
    if (item.asLogMapTarget())
        return T::EcuLogMapTarget;
    if (item.asCategory())
        return T::EcuCategory;
    if (item.asUserScalar())
        return T::EcuUserScalar;
    if (item.asComType())
        return T::EcuObjectScaled;
    if (item.asEcuObject())
        return T::EcuObject;
    if (item.asVdfItem())
        return T::EcuItemIndexed;
    // No test matched, so the object gets the members that need nothing more than a MetaObject.
    return T::EcuItem;
}

int scriptTypeOf(EcuItemKind kind)
{
    namespace T = JSTemplateSlot;
    // Gives the type from the list alone, without looking at an item. cachedEcuItem uses it, so
    // items of one collection share one script type. A number outside the enumeration falls
    // through to the plain item.
    switch (kind) {
    case EcuItemKind::Maps:
        return T::EcuMap;
    case EcuItemKind::Tables:
        return T::EcuTable;
    case EcuItemKind::Options:
        return T::EcuOption;
    case EcuItemKind::Parameters:
        return T::EcuChannel;
    case EcuItemKind::ChannelTables:
        return T::EcuChannelTable;
    case EcuItemKind::EcuStrings:
        return T::EcuString;
    case EcuItemKind::LogMaps:
        return T::EcuLogMap;
    case EcuItemKind::LogMapTargets:
        return T::EcuLogMapTarget;
    case EcuItemKind::Regions:
        return T::EcuRegion;
    case EcuItemKind::Categories:
        return T::EcuCategory;
    case EcuItemKind::UserScalars:
        return T::EcuUserScalar;
    }
    return T::EcuItem;
}

v8::Local<v8::Value> wrapEcuItem(jscript::Context& context, vellora::MetaObject* item, int slot)
{
    v8::Isolate* isolate = context.isolate();
    // Tested before a handle scope or an object exists, so callers may pass on a failed lookup as
    // it is.
    if (!item)
        return v8::Null(isolate);
    v8::EscapableHandleScope scope(isolate);
    v8::Local<v8::Object> object;
    // The slot chooses only the members the script sees, not what gets linked: `axes` wraps its
    // axes with the EcuItem slot whatever their real class is.
    if (!itemTemplate(context, slot)->NewInstance(isolate->GetCurrentContext()).ToLocal(&object))
        throw JSPendingException();
    // Linked before it escapes; once a script holds the object, its members look for the item
    // through this link.
    wrapMetaObject(object, item);
    return scope.Escape(object);
}

v8::Local<v8::Value> wrapEcuItem(jscript::Context& context, vellora::MetaObject* item)
{
    // The null test has to come first, because scriptTypeOf takes a reference.
    return item ? wrapEcuItem(context, item, scriptTypeOf(*item))
                : v8::Local<v8::Value>(v8::Null(context.isolate()));
}

namespace {

v8::Local<v8::Private> keptValueKey(v8::Isolate* isolate, v8::Local<v8::Name> name)
{
    // The name "axes" becomes the private key "kept:axes". ForApi returns the same key for the
    // same text on each call, which is what lets a later read find the stored value. A symbol adds
    // no text and leaves the bare prefix.
    v8::Local<v8::String> prefix = v8::String::NewFromUtf8Literal(isolate, "kept:");
    return v8::Private::ForApi(
        isolate, name->IsString() ? v8::String::Concat(isolate, prefix, name.As<v8::String>())
                                  : prefix);
}

bool isStaleItemObject(v8::Local<v8::Value> value, vellora::MetaObject* item)
{
    if (!value->IsObject())
        return false;
    v8::Local<v8::Object> object = value.As<v8::Object>();
    // Values with another number of internal fields are not taken for item objects; plain script
    // objects have none. They count as the script's own answer and are left alone.
    if (object->InternalFieldCount() != 2)
        return false;
    const JSCastResult held = jsCastChecker(object).check(jsLinkTarget(object));
    // Only an object that links to a MetaObject can be stale, and only when that is not the wanted
    // item. A collection or another wrapper a script stored under the key is therefore kept.
    return held.kind == JSCastKind::MetaObject && held.pointer != static_cast<void*>(item);
}

} // namespace

v8::Local<v8::Value> keptAccessorValue(v8::Local<v8::Context> local, v8::Local<v8::Object> holder,
                                       v8::Local<v8::Name> name)
{
    v8::Local<v8::Value> kept;
    // Reading a private key that was never set gives undefined, so undefined stands for "nothing
    // kept". The callers store arrays and collections, which cannot be mistaken for it.
    if (!holder->GetPrivate(local, keptValueKey(local->GetIsolate(), name)).ToLocal(&kept) ||
        kept->IsUndefined())
        return {};
    return kept;
}

bool keepAccessorValue(v8::Local<v8::Context> local, v8::Local<v8::Object> holder,
                       v8::Local<v8::Name> name, v8::Local<v8::Value> value)
{
    v8::Isolate* isolate = local->GetIsolate();
    // Whether the holder takes new properties, asked with a key of its own
    // that nothing else can see or read.
    v8::Local<v8::Symbol> probe = v8::Symbol::New(isolate);
    bool extensible = false;
    // The call has three outcomes: no answer when an exception is pending, false when the object
    // takes no new properties, and true when the probe was added. Only the last two lead on.
    if (!holder->CreateDataProperty(local, probe, v8::True(isolate)).To(&extensible))
        return false;
    // An object that is not extensible cannot swap its accessor for a data property. The value
    // goes under a private key, the accessor stays, and keptAccessorValue finds the value on the
    // next read.
    if (!extensible)
        return holder->SetPrivate(local, keptValueKey(isolate, name), value).IsJust();
    // The probe is removed first so that it leaves no trace, then the accessor, and then the name
    // is free for the data property. The chain stops at the first step that leaves an exception
    // pending, and the caller gets false.
    return holder->Delete(local, probe).IsJust() && holder->Delete(local, name).IsJust() &&
           holder->CreateDataProperty(local, name, value).IsJust();
}

v8::Local<v8::Value> cachedEcuItem(jscript::Context& context, v8::Local<v8::Object> collection,
                                   vellora::MetaObject* item, EcuItemKind kind)
{
    v8::Isolate* isolate = context.isolate();
    // Covers an index out of range and a failed name search alike; nothing is cached for them.
    if (!item)
        return v8::Null(isolate);
    v8::EscapableHandleScope scope(isolate);
    v8::Local<v8::Context> local = isolate->GetCurrentContext();
    // Looking up the cache may run script code (a getter or a proxy on the
    // prototype chain) that releases the item.
    const korr::GuardedPtr<vellora::MetaObject> alive(item);
    // Made from the item's own index, not from the argument of at(), so each way of finding an
    // item leads to the same entry. Index 12 gives "_object_12". A log-map target uses its log
    // map's index, which cannot clash because targets have a collection of their own.
    const std::string key = "_object_" + std::to_string(scriptItemIndex(*item));
    v8::Local<v8::String> name = v8::String::NewFromUtf8(isolate, key.c_str()).ToLocalChecked();
    bool has = false;
    // Has and Get both follow the prototype chain, so an entry a script placed on a prototype is
    // found as well.
    if (!collection->Has(local, name).To(&has))
        throw JSPendingException();
    v8::Local<v8::Value> found;
    if (has) {
        if (!collection->Get(local, name).ToLocal(&found))
            throw JSPendingException();
        // An item object of ours for another item (this one died, and the
        // list moved up after an item was removed) is made again; whatever
        // else the script put there is its answer.
        if (!isStaleItemObject(found, item))
            return scope.Escape(found);
    }
    // Needed only when a new object is to be made; a usable entry has already been returned. The
    // item pointer must not be touched before this test, as the lookups above may have let the
    // item go.
    if (!alive.isValid()) {
        throwScriptException(isolate, jsPrivateCastMessage(jsTypeName<vellora::MetaObject>(),
                                                           "Null internal field."));
        throw JSPendingException();
    }
    // The type comes from the collection's kind, which matches the list the item was taken from.
    v8::Local<v8::Value> made = wrapEcuItem(context, item, scriptTypeOf(kind));
    // An own data property: a setter a script put on the prototype chain
    // is not called, and a frozen collection just keeps nothing.
    if (collection->CreateDataProperty(local, name, made).IsNothing())
        throw JSPendingException();
    // Returned whether or not the collection could store it. On a frozen collection each call
    // therefore makes a new object, and two results for one item do not compare equal.
    return scope.Escape(made);
}

} // namespace txcore
