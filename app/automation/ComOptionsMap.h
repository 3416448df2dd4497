#pragma once
// A free-form set of named values (ITXv4OptionsMap) that clients fill and
// pass as the options argument of application methods. Names compare
// exactly, case included: "Mode" and "mode" are two entries. Each new name
// gets the next dispatch id from 0x80000000; ids are never reused.
//
// Besides its two methods the map answers its entries as properties: its
// own GetIDsOfNames (IID_NULL only, else DISP_E_UNKNOWNINTERFACE) resolves
// each name first among the interface's members, then among the entries; an
// unknown name stops the lookup with DISP_E_UNKNOWNNAME. Its Invoke runs
// the two methods through the catalogue; another id is an entry
// (DISP_E_MEMBERNOTFOUND when absent, the argument-error index 0): a get
// takes no arguments (E_INVALIDARG), a put exactly the one named
// DISPID_PROPERTYPUT value (DISP_E_PARAMNOTOPTIONAL), a method call is
// DISP_E_MEMBERNOTFOUND. A failure of GetProperty or SetProperty themselves
// stays their own. GetProperty with a null out pointer is E_POINTER. The
// methods open no automation scope.
//
// Main thread.
#include "app/automation/ComDispatchObject.h"
#include "app/automation/ComInterfaces.h"

#include <map>
#include <string>
#include <vector>

namespace korr {

class ComOptionsMap final : public ComDispatchObject<ITXv4OptionsMap>
{
public:
    static constexpr DISPID kFirstEntryId = DISPID(0x80000000u);

    ComOptionsMap() = default;

    HRESULT QueryInterface(const Guid& iid, void** result) override;
    HRESULT GetIDsOfNames(const Guid& iid, const wchar_t* const* names, unsigned count, LCID locale,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID member, const Guid& iid, LCID locale, std::uint16_t flags,
                   DispParams* params, automation::Variant* result, ExcepInfo* exception,
                   unsigned* argumentError) override;

    HRESULT GetProperty(const String& name, automation::Variant* value) override;
    HRESULT SetProperty(const String& name, const automation::Variant& value) override;

private:
    struct Entry
    {
        DISPID id;
        String name;
        automation::Variant value;
    };

    HRESULT invokeMember(automation::MemberCall& call) override;
    Entry* find(const std::wstring& name);
    Entry* find(DISPID id);

    std::vector<Entry> entries_; // in creation order
    std::map<std::wstring, std::size_t> byName_;
    DISPID nextId_ = kFirstEntryId;
};

} // namespace korr
