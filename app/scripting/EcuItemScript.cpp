// The ECU item script types: EcuItem, EcuItemIndexed, EcuObject,
// EcuObjectScaled and the eleven kinds built on them. Each type's template
// carries the members of its whole chain as its own; each member checks the
// wrapped object against the class of its own level.
#include "app/scripting/EcuScriptBinding.h"
#include "app/scripting/EcuScriptTypes.h"

#include "ecu/objects/Category.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/UserScalar.h"
#include "ecu/objects/VdfItem.h"

#include <cstdint>

namespace txcore {

namespace {

using vellora::MetaObject;
using vellora::Var;

// Every write a script starts carries these write flags.
constexpr std::uint8_t kScriptWriteFlags = 2;

using Getter = void (*)(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>&);
using Setter = void (*)(v8::Local<v8::Name>, v8::Local<v8::Value>,
                        const v8::PropertyCallbackInfo<void>&);
using Method = void (*)(const v8::FunctionCallbackInfo<v8::Value>&);

// The site list from the `axes` argument at `position` (none, or no array:
// the empty list). False when an element's conversion raised.
bool sitesArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int position,
                   vellora::SiteIndex& sites)
{
    sites = vellora::SiteIndex();
    if (position >= info.Length() || !info[position]->IsArray())
        return true;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> array = info[position].As<v8::Array>();
    const std::uint32_t length = array->Length();
    std::vector<std::optional<std::int32_t>> first;
    for (std::uint32_t i = 0; i < length && i < 3; ++i) {
        v8::Local<v8::Value> element;
        if (!array->Get(context, i).ToLocal(&element))
            return false;
        if (element->IsNullOrUndefined()) {
            first.push_back(std::nullopt);
            continue;
        }
        std::int32_t value = 0;
        if (!element->Int32Value(context).To(&value))
            return false;
        first.push_back(value);
    }
    sites = siteIndexFromList(length, first);
    return true;
}

// ---- EcuItem (any vellora::MetaObject) ----

void TxJs_EcuItem_axisCount(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (MetaObject* self = getterSelf<MetaObject>(info))
        info.GetReturnValue().Set(std::uint32_t(std::max(self->axisCount(), 0)));
}

void TxJs_EcuItem_siteCount(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (MetaObject* self = getterSelf<MetaObject>(info))
        info.GetReturnValue().Set(std::uint32_t(std::max(self->siteCount(), 0)));
}

void TxJs_EcuItem_name(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (MetaObject* self = getterSelf<MetaObject>(info))
        info.GetReturnValue().Set(scriptString(info.GetIsolate(), self->name()));
}

void TxJs_EcuItem_units(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (MetaObject* self = getterSelf<MetaObject>(info))
        guarded(info.GetIsolate(), [&] {
            info.GetReturnValue().Set(scriptString(info.GetIsolate(), self->units()));
        });
}

void TxJs_EcuItem_description(v8::Local<v8::Name>,
                              const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (MetaObject* self = getterSelf<MetaObject>(info))
        info.GetReturnValue().Set(
            scriptString(info.GetIsolate(), self->text(MetaObject::TextKind::Description)));
}

void TxJs_EcuItem_typeName(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (MetaObject* self = getterSelf<MetaObject>(info))
        info.GetReturnValue().Set(
            scriptString(info.GetIsolate(), self->text(MetaObject::TextKind::TypeName)));
}

void TxJs_EcuItem_isConvertibleToReal(v8::Local<v8::Name>,
                                      const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (MetaObject* self = getterSelf<MetaObject>(info))
        info.GetReturnValue().Set(self->isConvertibleToReal());
}

void TxJs_EcuItem_axes(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    v8::Isolate* isolate = info.GetIsolate();
    MetaObject* self = getterSelf<MetaObject>(info);
    JScriptContext* context = self ? JScriptContext::ofObject(info.Holder()) : nullptr;
    if (!self || !context)
        return;
    const int count = std::max(self->axisCount(), 0);
    v8::Local<v8::Context> local = isolate->GetCurrentContext();
    v8::Local<v8::Array> array = v8::Array::New(isolate, count);
    for (int i = 0; i < count; ++i)
        if (MetaObject* axis = self->axis(i))
            if (array->Set(local, std::uint32_t(i),
                           wrapEcuItem(*context, axis, EcuItemScriptType::EcuItem))
                    .IsNothing())
                return;
    // From now on a plain data property of this object: later reads give
    // the same array, with whatever the script did to it.
    v8::Local<v8::Object> holder = info.Holder();
    if (holder->Delete(local, name).IsNothing() ||
        holder->CreateDataProperty(local, name, array).IsNothing())
        return;
    info.GetReturnValue().Set(array);
}

void TxJs_EcuItem_outputValue(v8::Local<v8::Name>,
                              const v8::PropertyCallbackInfo<v8::Value>& info)
{
    MetaObject* self = getterSelf<MetaObject>(info);
    if (!self)
        return;
    guarded(info.GetIsolate(), [&] {
        Var value;
        switch (self->axisCount()) {
        case 0: value = self->readScaled({}); break;
        case 1: value = self->interpolate1(self->axisPosition(0)); break;
        case 2: value = self->interpolate2(self->axisPosition(0), self->axisPosition(1)); break;
        default: info.GetReturnValue().SetUndefined(); return;
        }
        info.GetReturnValue().Set(varToScript(info.GetIsolate(), value));
    });
}

// getRaw, getReal, getString: the value at the site of argument 0.
template <int Kind>
void readAtSite(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    MetaObject* self = methodSelf<MetaObject>(info, 0);
    vellora::SiteIndex sites;
    if (!self || !sitesArgument(info, 0, sites))
        return;
    v8::Isolate* isolate = info.GetIsolate();
    guarded(isolate, [&] {
        if constexpr (Kind == 0)
            info.GetReturnValue().Set(varToScript(isolate, self->readRaw(sites)));
        else if constexpr (Kind == 1)
            info.GetReturnValue().Set(varToScript(isolate, self->readScaled(sites)));
        else
            info.GetReturnValue().Set(scriptString(isolate, self->valueText(sites)));
    });
}

void TxJs_EcuItem_getRaw(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    readAtSite<0>(info);
}
void TxJs_EcuItem_getReal(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    readAtSite<1>(info);
}
void TxJs_EcuItem_getString(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    readAtSite<2>(info);
}

// setRaw, setReal, setString: argument 0 written at the site of argument 1.
template <int Kind>
void writeAtSite(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    MetaObject* self = methodSelf<MetaObject>(info, 1);
    if (!self)
        return;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    Var value;
    korr::String text;
    if constexpr (Kind == 2) {
        if (!scriptToString(context, info[0], text))
            return;
    } else if (!scriptToVar(context, info[0], value)) {
        return;
    }
    vellora::SiteIndex sites;
    if (!sitesArgument(info, 1, sites))
        return;
    guarded(isolate, [&] {
        bool written = false;
        if constexpr (Kind == 0)
            written = self->writeRaw(value, sites, kScriptWriteFlags);
        else if constexpr (Kind == 1)
            written = self->writeScaled(value, sites, kScriptWriteFlags);
        else
            written = self->writeText(text, sites, kScriptWriteFlags);
        info.GetReturnValue().Set(written);
    });
}

void TxJs_EcuItem_setRaw(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    writeAtSite<0>(info);
}
void TxJs_EcuItem_setReal(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    writeAtSite<1>(info);
}
void TxJs_EcuItem_setString(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    writeAtSite<2>(info);
}

// realFromRaw, rawFromReal, and the user scalar's apply and applyInverse:
// argument 0 converted for the site of argument 1.
template <class T, class Convert>
void convertAtSite(const v8::FunctionCallbackInfo<v8::Value>& info, Convert convert)
{
    T* self = methodSelf<T>(info, 1);
    if (!self)
        return;
    v8::Isolate* isolate = info.GetIsolate();
    Var value;
    vellora::SiteIndex sites;
    if (!scriptToVar(isolate->GetCurrentContext(), info[0], value) ||
        !sitesArgument(info, 1, sites))
        return;
    guarded(isolate, [&] {
        info.GetReturnValue().Set(varToScript(isolate, convert(*self, value, sites)));
    });
}

void TxJs_EcuItem_realFromRaw(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    convertAtSite<MetaObject>(info, [](MetaObject& o, const Var& v, const vellora::SiteIndex& s) {
        return o.rawToScaled(v, s);
    });
}

void TxJs_EcuItem_rawFromReal(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    convertAtSite<MetaObject>(info, [](MetaObject& o, const Var& v, const vellora::SiteIndex& s) {
        return o.scaledToRaw(v, s);
    });
}

// hasAttribute and getAttribute: argument 0 as the attribute's name.
template <bool Text>
void attributeCall(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    MetaObject* self = methodSelf<MetaObject>(info, 1);
    korr::String key;
    if (!self || !scriptToString(info.GetIsolate()->GetCurrentContext(), info[0], key))
        return;
    if constexpr (Text)
        info.GetReturnValue().Set(scriptString(info.GetIsolate(), self->attribute(key)));
    else
        info.GetReturnValue().Set(self->hasAttribute(key));
}

void TxJs_EcuItem_hasAttribute(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    attributeCall<false>(info);
}
void TxJs_EcuItem_getAttribute(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    attributeCall<true>(info);
}

void TxJs_EcuItem_getAxisChannel(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    MetaObject* self = methodSelf<MetaObject>(info, 1);
    std::int32_t index = 0;
    if (!self || !info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).To(&index))
        return;
    JScriptContext* context = JScriptContext::ofObject(info.Holder());
    vellora::Parameter* channel = self->axisChannel(index);
    info.GetReturnValue().Set(
        channel && context ? wrapEcuItem(*context, channel, EcuItemScriptType::EcuChannel)
                           : v8::Local<v8::Value>(v8::Null(info.GetIsolate())));
}

void TxJs_EcuItem_getAxisPosition(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    MetaObject* self = methodSelf<MetaObject>(info, 1);
    std::int32_t index = 0;
    if (!self || !info[0]->Int32Value(info.GetIsolate()->GetCurrentContext()).To(&index))
        return;
    guarded(info.GetIsolate(), [&] { info.GetReturnValue().Set(self->axisPosition(index)); });
}

// ---- EcuItemIndexed (vellora::VdfItem) ----

void TxJs_EcuItemIndexed_isIgnoredInCompareAndConvert(
    v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::VdfItem* self = getterSelf<vellora::VdfItem>(info))
        info.GetReturnValue().Set(self->isIgnoredInCompareAndConvert());
}

void TxJs_EcuItemIndexed_dependencyCount(v8::Local<v8::Name>,
                                         const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::VdfItem* self = getterSelf<vellora::VdfItem>(info))
        info.GetReturnValue().Set(std::int32_t(self->dependencyCount()));
}

void TxJs_EcuItemIndexed_vdfIndex(v8::Local<v8::Name>,
                                  const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::VdfItem* self = getterSelf<vellora::VdfItem>(info))
        info.GetReturnValue().Set(scriptItemIndex(*self));
}

template <const korr::String& (vellora::VdfItem::*Field)() const>
void identifierGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::VdfItem* self = getterSelf<vellora::VdfItem>(info))
        info.GetReturnValue().Set(scriptString(info.GetIsolate(), (self->*Field)()));
}

// ---- EcuObject (vellora::EcuObject) ----

template <bool (vellora::EcuObject::*Flag)(vellora::ICalibration*) const>
void ecuObjectFlag(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::EcuObject* self = getterSelf<vellora::EcuObject>(info))
        info.GetReturnValue().Set((self->*Flag)(nullptr));
}

void TxJs_EcuObject_hasEnumeration(v8::Local<v8::Name>,
                                   const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::EcuObject* self = getterSelf<vellora::EcuObject>(info))
        info.GetReturnValue().Set(self->enumeration() != nullptr);
}

// minRaw, maxRaw, minReal, maxReal.
template <bool Real, bool Maximum>
void ecuObjectRange(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    vellora::EcuObject* self = getterSelf<vellora::EcuObject>(info);
    if (!self)
        return;
    guarded(info.GetIsolate(), [&] {
        Var minimum, maximum;
        if constexpr (Real)
            self->realRange(minimum, maximum, 0);
        else
            self->rawRange(minimum, maximum);
        info.GetReturnValue().Set(varToScript(info.GetIsolate(), Maximum ? maximum : minimum));
    });
}

void TxJs_EcuObject_profileCount(v8::Local<v8::Name>,
                                 const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::EcuObject* self = getterSelf<vellora::EcuObject>(info))
        info.GetReturnValue().Set(std::uint32_t(self->profiles().size()));
}

void TxJs_EcuObject_elementSizeBytes(v8::Local<v8::Name>,
                                     const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::EcuObject* self = getterSelf<vellora::EcuObject>(info))
        info.GetReturnValue().Set(self->elementSize());
}

void TxJs_EcuObject_address(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::EcuObject* self = getterSelf<vellora::EcuObject>(info))
        info.GetReturnValue().Set(self->baseAddress());
}

// ---- EcuObjectScaled (vellora::ComType; mask: any vellora::MetaObject) ----

template <class Read>
void comTypeGetter(const v8::PropertyCallbackInfo<v8::Value>& info, Read read)
{
    if (vellora::ComType* self = getterSelf<vellora::ComType>(info))
        guarded(info.GetIsolate(), [&] { read(*self); });
}

void TxJs_EcuObjectScaled_isFloatingPoint(v8::Local<v8::Name>,
                                          const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) { info.GetReturnValue().Set(o.isFloatingPoint()); });
}

void TxJs_EcuObjectScaled_isFloatingPointRaw(v8::Local<v8::Name>,
                                             const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) {
        info.GetReturnValue().Set(!o.enumeration() && !o.isBit() && o.floatingPointFlag());
    });
}

void TxJs_EcuObjectScaled_isMasked(v8::Local<v8::Name>,
                                   const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) { info.GetReturnValue().Set(o.isMasked()); });
}

void TxJs_EcuObjectScaled_isReciprocal(v8::Local<v8::Name>,
                                       const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) {
        info.GetReturnValue().Set(static_cast<MetaObject&>(o).isReciprocal());
    });
}

void TxJs_EcuObjectScaled_isCommCode(v8::Local<v8::Name>,
                                     const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) { info.GetReturnValue().Set(o.isCommCode()); });
}

void TxJs_EcuObjectScaled_hasFunctionTable(v8::Local<v8::Name>,
                                           const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) {
        info.GetReturnValue().Set(o.functionTable() != nullptr);
    });
}

void TxJs_EcuObjectScaled_hasUserScalar(v8::Local<v8::Name>,
                                        const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) {
        info.GetReturnValue().Set(o.scalingSource() != nullptr);
    });
}

void TxJs_EcuObjectScaled_maximum(v8::Local<v8::Name>,
                                  const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) {
        info.GetReturnValue().Set(varToScript(info.GetIsolate(), o.maximum()));
    });
}

void TxJs_EcuObjectScaled_minimum(v8::Local<v8::Name>,
                                  const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) {
        info.GetReturnValue().Set(varToScript(info.GetIsolate(), o.minimum()));
    });
}

void TxJs_EcuObjectScaled_m(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) {
        const Var& divisor = o.denominator();
        Var m = o.scale();
        if (divisor.isDefined() && divisor.toDouble() != 0.0)
            m = Var::ofDouble(m.toDouble() / divisor.toDouble());
        info.GetReturnValue().Set(varToScript(info.GetIsolate(), m));
    });
}

void TxJs_EcuObjectScaled_c(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    comTypeGetter(info, [&](vellora::ComType& o) {
        info.GetReturnValue().Set(varToScript(info.GetIsolate(), o.offset()));
    });
}

void TxJs_EcuObjectScaled_mask(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (MetaObject* self = getterSelf<MetaObject>(info))
        info.GetReturnValue().Set(
            varToScript(info.GetIsolate(), Var(self->mask(), vellora::VarType::UInt64)));
}

// ---- EcuChannel and EcuOption value properties (any vellora::MetaObject) ----

template <int Kind>
void valueGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    MetaObject* self = getterSelf<MetaObject>(info);
    if (!self)
        return;
    v8::Isolate* isolate = info.GetIsolate();
    guarded(isolate, [&] {
        if constexpr (Kind == 0)
            info.GetReturnValue().Set(varToScript(isolate, self->readScaled({})));
        else if constexpr (Kind == 1)
            info.GetReturnValue().Set(varToScript(isolate, self->readRaw({})));
        else
            info.GetReturnValue().Set(scriptString(isolate, self->valueText({})));
    });
}

// The setters drop the write's result: a refused value raises nothing.
template <int Kind>
void valueSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<void>& info)
{
    MetaObject* self = getterSelf<MetaObject>(info);
    if (!self)
        return;
    v8::Isolate* isolate = info.GetIsolate();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    Var var;
    korr::String text;
    if constexpr (Kind == 2) {
        if (!scriptToString(context, value, text))
            return;
    } else if (!scriptToVar(context, value, var)) {
        return;
    }
    guarded(isolate, [&] {
        if constexpr (Kind == 0)
            self->writeScaled(var, {}, kScriptWriteFlags);
        else if constexpr (Kind == 1)
            self->writeRaw(var, {}, kScriptWriteFlags);
        else
            self->writeText(text, {}, kScriptWriteFlags);
    });
}

// ---- EcuCategory (vellora::Category) ----

void TxJs_EcuCategory_displayName(v8::Local<v8::Name>,
                                  const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::Category* self = getterSelf<vellora::Category>(info))
        info.GetReturnValue().Set(scriptString(info.GetIsolate(), self->displayName()));
}

void TxJs_EcuCategory_parentIndex(v8::Local<v8::Name>,
                                  const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::Category* self = getterSelf<vellora::Category>(info))
        info.GetReturnValue().Set(self->parentIndex());
}

// ---- EcuUserScalar (vellora::UserScalar) ----

void TxJs_EcuUserScalar_isFloatingPoint(v8::Local<v8::Name>,
                                        const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::UserScalar* self = getterSelf<vellora::UserScalar>(info))
        info.GetReturnValue().Set(self->isFloatingPoint());
}

void TxJs_EcuUserScalar_m(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::UserScalar* self = getterSelf<vellora::UserScalar>(info))
        info.GetReturnValue().Set(varToScript(info.GetIsolate(), self->m()));
}

void TxJs_EcuUserScalar_c(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info)
{
    if (vellora::UserScalar* self = getterSelf<vellora::UserScalar>(info))
        info.GetReturnValue().Set(varToScript(info.GetIsolate(), self->c()));
}

// The site a scalar's scaling is asked for: the first index, none without.
int scalarSite(const vellora::SiteIndex& sites)
{
    return sites.count > 0 ? int(std::min<std::uint32_t>(sites.index[0], 0x7FFFFFFF)) : -1;
}

void TxJs_EcuUserScalar_apply(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    convertAtSite<vellora::UserScalar>(
        info, [](vellora::UserScalar& o, const Var& v, const vellora::SiteIndex& s) {
            return o.apply(v, scalarSite(s));
        });
}

void TxJs_EcuUserScalar_applyInverse(const v8::FunctionCallbackInfo<v8::Value>& info)
{
    convertAtSite<vellora::UserScalar>(
        info, [](vellora::UserScalar& o, const Var& v, const vellora::SiteIndex& s) {
            return o.applyInverse(v, scalarSite(s));
        });
}

// ---- Registration ----

void property(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t, const char* name,
              Getter getter, Setter setter = nullptr)
{
    t->SetAccessor(v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), getter, setter);
}

void method(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> t, const char* name,
            Method callback)
{
    t->Set(v8::String::NewFromUtf8(isolate, name).ToLocalChecked(),
           v8::FunctionTemplate::New(isolate, callback));
}

void registerEcuItem(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    property(i, t, "axisCount", TxJs_EcuItem_axisCount);
    property(i, t, "siteCount", TxJs_EcuItem_siteCount);
    property(i, t, "name", TxJs_EcuItem_name);
    property(i, t, "units", TxJs_EcuItem_units);
    property(i, t, "description", TxJs_EcuItem_description);
    property(i, t, "typeName", TxJs_EcuItem_typeName);
    property(i, t, "isConvertibleToReal", TxJs_EcuItem_isConvertibleToReal);
    property(i, t, "axes", TxJs_EcuItem_axes);
    property(i, t, "outputValue", TxJs_EcuItem_outputValue);
    method(i, t, "getRaw", TxJs_EcuItem_getRaw);
    method(i, t, "getReal", TxJs_EcuItem_getReal);
    // One function under two names: one template, so the same function object.
    v8::Local<v8::FunctionTemplate> getString = v8::FunctionTemplate::New(i, TxJs_EcuItem_getString);
    t->Set(v8::String::NewFromUtf8Literal(i, "getString"), getString);
    t->Set(v8::String::NewFromUtf8Literal(i, "getText"), getString);
    method(i, t, "setRaw", TxJs_EcuItem_setRaw);
    method(i, t, "setReal", TxJs_EcuItem_setReal);
    v8::Local<v8::FunctionTemplate> setString = v8::FunctionTemplate::New(i, TxJs_EcuItem_setString);
    t->Set(v8::String::NewFromUtf8Literal(i, "setString"), setString);
    t->Set(v8::String::NewFromUtf8Literal(i, "setText"), setString);
    method(i, t, "realFromRaw", TxJs_EcuItem_realFromRaw);
    method(i, t, "rawFromReal", TxJs_EcuItem_rawFromReal);
    method(i, t, "hasAttribute", TxJs_EcuItem_hasAttribute);
    method(i, t, "getAttribute", TxJs_EcuItem_getAttribute);
    method(i, t, "getAxisChannel", TxJs_EcuItem_getAxisChannel);
    method(i, t, "getAxisPosition", TxJs_EcuItem_getAxisPosition);
}

void registerEcuItemIndexed(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    registerEcuItem(i, t);
    property(i, t, "isIgnoredInCompareAndConvert", TxJs_EcuItemIndexed_isIgnoredInCompareAndConvert);
    property(i, t, "dependencyCount", TxJs_EcuItemIndexed_dependencyCount);
    property(i, t, "vdfIndex", TxJs_EcuItemIndexed_vdfIndex);
    property(i, t, "identifier", identifierGetter<&vellora::VdfItem::identifier>);
    property(i, t, "longIdentifier", identifierGetter<&vellora::VdfItem::longIdentifier>);
    property(i, t, "displayIdentifier", identifierGetter<&vellora::VdfItem::displayIdentifier>);
}

void registerEcuObject(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    registerEcuItemIndexed(i, t);
    property(i, t, "isBit", ecuObjectFlag<&vellora::EcuObject::isBit>);
    property(i, t, "isReadOnly", ecuObjectFlag<&vellora::EcuObject::isReadOnly>);
    property(i, t, "isSigned", ecuObjectFlag<&vellora::EcuObject::isSigned>);
    property(i, t, "hasEnumeration", TxJs_EcuObject_hasEnumeration);
    property(i, t, "minRaw", ecuObjectRange<false, false>);
    property(i, t, "maxRaw", ecuObjectRange<false, true>);
    property(i, t, "minReal", ecuObjectRange<true, false>);
    property(i, t, "maxReal", ecuObjectRange<true, true>);
    property(i, t, "profileCount", TxJs_EcuObject_profileCount);
    property(i, t, "elementSizeBytes", TxJs_EcuObject_elementSizeBytes);
    property(i, t, "address", TxJs_EcuObject_address);
}

void registerEcuObjectScaled(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    registerEcuObject(i, t);
    property(i, t, "isFloatingPoint", TxJs_EcuObjectScaled_isFloatingPoint);
    property(i, t, "isFloatingPointRaw", TxJs_EcuObjectScaled_isFloatingPointRaw);
    property(i, t, "isMasked", TxJs_EcuObjectScaled_isMasked);
    property(i, t, "isReciprocal", TxJs_EcuObjectScaled_isReciprocal);
    property(i, t, "isCommCode", TxJs_EcuObjectScaled_isCommCode);
    property(i, t, "hasFunctionTable", TxJs_EcuObjectScaled_hasFunctionTable);
    property(i, t, "hasUserScalar", TxJs_EcuObjectScaled_hasUserScalar);
    property(i, t, "maximum", TxJs_EcuObjectScaled_maximum);
    property(i, t, "minimum", TxJs_EcuObjectScaled_minimum);
    property(i, t, "m", TxJs_EcuObjectScaled_m);
    property(i, t, "c", TxJs_EcuObjectScaled_c);
    property(i, t, "mask", TxJs_EcuObjectScaled_mask);
}

void registerValueObject(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    registerEcuObjectScaled(i, t);
    property(i, t, "value", valueGetter<0>, valueSetter<0>);
    property(i, t, "real", valueGetter<0>, valueSetter<0>);
    property(i, t, "raw", valueGetter<1>, valueSetter<1>);
    property(i, t, "text", valueGetter<2>, valueSetter<2>);
}

void registerEcuCategory(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    registerEcuItemIndexed(i, t);
    property(i, t, "displayName", TxJs_EcuCategory_displayName);
    property(i, t, "parentIndex", TxJs_EcuCategory_parentIndex);
}

void registerEcuUserScalar(v8::Isolate* i, v8::Local<v8::ObjectTemplate> t)
{
    registerEcuItemIndexed(i, t);
    property(i, t, "isFloatingPoint", TxJs_EcuUserScalar_isFloatingPoint);
    property(i, t, "m", TxJs_EcuUserScalar_m);
    property(i, t, "c", TxJs_EcuUserScalar_c);
    method(i, t, "apply", TxJs_EcuUserScalar_apply);
    method(i, t, "applyInverse", TxJs_EcuUserScalar_applyInverse);
}

} // namespace

void registerEcuItemScriptType(EcuItemScriptType type, v8::Isolate* isolate,
                               v8::Local<v8::ObjectTemplate> t)
{
    switch (type) {
    case EcuItemScriptType::EcuItem: registerEcuItem(isolate, t); break;
    case EcuItemScriptType::EcuItemIndexed:
    case EcuItemScriptType::EcuRegion:
    case EcuItemScriptType::EcuLogMap:
    case EcuItemScriptType::EcuLogMapTarget: registerEcuItemIndexed(isolate, t); break;
    case EcuItemScriptType::EcuObject:
    case EcuItemScriptType::EcuString: registerEcuObject(isolate, t); break;
    case EcuItemScriptType::EcuObjectScaled:
    case EcuItemScriptType::EcuTable:
    case EcuItemScriptType::EcuMap:
    case EcuItemScriptType::EcuChannelTable: registerEcuObjectScaled(isolate, t); break;
    case EcuItemScriptType::EcuChannel:
    case EcuItemScriptType::EcuOption: registerValueObject(isolate, t); break;
    case EcuItemScriptType::EcuCategory: registerEcuCategory(isolate, t); break;
    case EcuItemScriptType::EcuUserScalar: registerEcuUserScalar(isolate, t); break;
    }
}

EcuItemScriptType scriptTypeOf(vellora::MetaObject& item)
{
    if (item.asParameter())
        return EcuItemScriptType::EcuChannel;
    if (item.asOption())
        return EcuItemScriptType::EcuOption;
    if (item.asTable())
        return EcuItemScriptType::EcuTable;
    if (item.asMap())
        return EcuItemScriptType::EcuMap;
    if (item.asParameterTable())
        return EcuItemScriptType::EcuChannelTable;
    if (item.asEcuString())
        return EcuItemScriptType::EcuString;
    if (item.asRegion())
        return EcuItemScriptType::EcuRegion;
    if (item.asLogMap())
        return EcuItemScriptType::EcuLogMap;
    if (item.asLogMapTarget())
        return EcuItemScriptType::EcuLogMapTarget;
    if (item.asCategory())
        return EcuItemScriptType::EcuCategory;
    if (item.asUserScalar())
        return EcuItemScriptType::EcuUserScalar;
    if (item.asComType())
        return EcuItemScriptType::EcuObjectScaled;
    if (item.asEcuObject())
        return EcuItemScriptType::EcuObject;
    if (item.asVdfItem())
        return EcuItemScriptType::EcuItemIndexed;
    return EcuItemScriptType::EcuItem;
}

EcuItemScriptType scriptTypeOf(EcuItemKind kind)
{
    switch (kind) {
    case EcuItemKind::Maps: return EcuItemScriptType::EcuMap;
    case EcuItemKind::Tables: return EcuItemScriptType::EcuTable;
    case EcuItemKind::Options: return EcuItemScriptType::EcuOption;
    case EcuItemKind::Parameters: return EcuItemScriptType::EcuChannel;
    case EcuItemKind::ChannelTables: return EcuItemScriptType::EcuChannelTable;
    case EcuItemKind::EcuStrings: return EcuItemScriptType::EcuString;
    case EcuItemKind::LogMaps: return EcuItemScriptType::EcuLogMap;
    case EcuItemKind::LogMapTargets: return EcuItemScriptType::EcuLogMapTarget;
    case EcuItemKind::Regions: return EcuItemScriptType::EcuRegion;
    case EcuItemKind::Categories: return EcuItemScriptType::EcuCategory;
    case EcuItemKind::UserScalars: return EcuItemScriptType::EcuUserScalar;
    }
    return EcuItemScriptType::EcuItem;
}

v8::Local<v8::Value> wrapEcuItem(JScriptContext& context, vellora::MetaObject* item,
                                 EcuItemScriptType type)
{
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    if (!item)
        return v8::Null(isolate);
    v8::EscapableHandleScope scope(isolate);
    v8::Local<v8::Object> object;
    if (!ecuItemTemplate(context, type)->NewInstance(isolate->GetCurrentContext()).ToLocal(&object))
        return v8::Null(isolate);
    wrapMetaObject(object, item);
    return scope.Escape(object);
}

v8::Local<v8::Value> wrapEcuItem(JScriptContext& context, vellora::MetaObject* item)
{
    return item ? wrapEcuItem(context, item, scriptTypeOf(*item))
                : v8::Local<v8::Value>(v8::Null(v8::Isolate::GetCurrent()));
}

} // namespace txcore
