#include "app/automation/ComOptionsMap.h"

#include "app/automation/AutomationArguments.h"

namespace korr {

namespace {
using AVariant = automation::Variant;
}

HRESULT ComOptionsMap::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, ITXv4OptionsMap::iid);
}

ComOptionsMap::Entry* ComOptionsMap::find(const std::wstring& name)
{
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

ComOptionsMap::Entry* ComOptionsMap::find(DISPID id)
{
    // Ids rise from kFirstEntryId in creation order.
    const std::uint32_t offset = std::uint32_t(id) - std::uint32_t(kFirstEntryId);
    if (std::uint32_t(id) < std::uint32_t(kFirstEntryId) || offset >= entries_.size())
        return nullptr;
    return &entries_[offset];
}

HRESULT ComOptionsMap::GetProperty(const String& name, AVariant* value)
{
    if (!value)
        return E_POINTER;
    value->clear();
    const Entry* entry = find(name.ToStdWstring());
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    *value = entry->value;
    return S_OK;
}

HRESULT ComOptionsMap::SetProperty(const String& name, const AVariant& value)
{
    const std::wstring key = name.ToStdWstring();
    if (Entry* entry = find(key)) {
        entry->value = value;
        return S_OK;
    }
    if (std::uint32_t(nextId_) < std::uint32_t(kFirstEntryId))
        return E_OUTOFMEMORY; // every id handed out once
    entries_.push_back({nextId_, name, value});
    byName_.emplace(key, entries_.size() - 1);
    nextId_ = DISPID(std::uint32_t(nextId_) + 1);
    return S_OK;
}

HRESULT ComOptionsMap::invokeMember(automation::MemberCall& call)
{
    const String name = automation::textArgument(call.args.at(0));
    if (call.member->id == 1)
        return GetProperty(name, &call.result);
    return SetProperty(name, call.args.at(1));
}

HRESULT ComOptionsMap::GetIDsOfNames(const Guid& iid, const wchar_t* const* names, unsigned count,
                                     LCID locale, DISPID* ids)
{
    if (!(iid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!ids || (count && !names))
        return E_INVALIDARG;
    for (unsigned i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    for (unsigned i = 0; i < count; ++i) {
        if (!names[i])
            return DISP_E_UNKNOWNNAME;
        if (succeeded(ComDispatchObject::GetIDsOfNames(iid, &names[i], 1, locale, &ids[i])))
            continue;
        const Entry* entry = find(std::wstring(names[i]));
        if (!entry) {
            ids[i] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[i] = entry->id;
    }
    return S_OK;
}

HRESULT ComOptionsMap::Invoke(DISPID member, const Guid& iid, LCID locale, std::uint16_t flags,
                              DispParams* params, AVariant* result, ExcepInfo* exception,
                              unsigned* argumentError)
{
    const HRESULT hr = ComDispatchObject::Invoke(member, iid, locale, flags, params, result,
                                                 exception, argumentError);
    if (hr != DISP_E_MEMBERNOTFOUND)
        return hr;
    Entry* entry = find(member);
    if (argumentError)
        *argumentError = 0;
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    if (!params)
        return E_INVALIDARG;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (params->count != 1 || params->namedCount != 1 || !params->namedIds || !params->args ||
            params->namedIds[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTOPTIONAL;
        entry->value = params->args[0];
        return S_OK;
    }
    if (flags & DISPATCH_PROPERTYGET) {
        if (params->count != 0)
            return E_INVALIDARG;
        if (result)
            *result = entry->value;
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
}

} // namespace korr
