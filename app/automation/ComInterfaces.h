#pragma once
// The early-bound forms of the automation interfaces the server implements,
// in the catalogue's slot order (TypeCatalogue.h): each derives from
// ComDispatch and names its IID as `iid`. A property get is get_Name, a put
// put_Name; results arrive through the last (out) pointer.
#include "app/automation/TypeCatalogue.h"
#include "app/scripting/AutomationVariant.h"

#include <cstdint>

namespace korr {

class ITXv4FileOptions : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4FileOptions;
    virtual HRESULT get_OverwriteAllow(std::int32_t* value) = 0;
    virtual HRESULT put_OverwriteAllow(std::int32_t value) = 0;
    virtual HRESULT get_OverwriteSilent(std::int32_t* value) = 0;
    virtual HRESULT put_OverwriteSilent(std::int32_t value) = 0;
    virtual HRESULT get_SaveModifiedDiscard(std::int32_t* value) = 0;
    virtual HRESULT put_SaveModifiedDiscard(std::int32_t value) = 0;
    virtual HRESULT get_SaveModifiedPrompt(std::int32_t* value) = 0;
    virtual HRESULT put_SaveModifiedPrompt(std::int32_t value) = 0;
    virtual HRESULT get_UpdateRecentFiles(std::int32_t* value) = 0;
    virtual HRESULT put_UpdateRecentFiles(std::int32_t value) = 0;

protected:
    ~ITXv4FileOptions() = default;
};

class ITXv4OptionsMap : public ComDispatch
{
public:
    static constexpr const Guid& iid = IID_ITXv4OptionsMap;
    virtual HRESULT GetProperty(const String& name, automation::Variant* value) = 0;
    virtual HRESULT SetProperty(const String& name, const automation::Variant& value) = 0;

protected:
    ~ITXv4OptionsMap() = default;
};

} // namespace korr
