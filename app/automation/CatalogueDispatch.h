#pragma once
// The dispatch through the type catalogue that every automation object
// shares: the model's DispGetIDsOfNames and DispInvoke over the catalogue's
// member rows, and the type information object of one interface.
//
// Names resolve without regard to case ("createoptionsmap" finds
// CreateOptionsMap); further names of one lookup are the member's parameter
// names and resolve to their positions. An unknown name leaves
// DISPID_UNKNOWN and answers DISP_E_UNKNOWNNAME.
//
// Invoke picks the row of the member id by the flags (a put row for
// DISPATCH_PROPERTYPUT or PUTREF, else the get row for DISPATCH_PROPERTYGET
// or the method row for DISPATCH_METHOD; none: DISP_E_MEMBERNOTFOUND). A put
// takes its value as the one named argument DISPID_PROPERTYPUT (else
// DISP_E_PARAMNOTOPTIONAL); other named arguments are refused
// (DISP_E_NONAMEDARGS). Too many arguments, or too few for the required
// ones: DISP_E_BADPARAMCOUNT; an omitted optional one arrives as VT_ERROR
// DISP_E_PARAMNOTFOUND, an omitted required one is DISP_E_PARAMNOTOPTIONAL.
// Each argument is converted to its parameter's type (VariantChange.h; a
// VARIANT parameter takes the argument as it came, an interface parameter a
// dispatch or unknown object, null or VT_EMPTY for none, a SAFEARRAY(VARIANT)
// one an array of VARIANTs); a failed conversion answers its HRESULT with
// the argument's position (counted as Invoke counts, last first) in
// *argumentError. The member then runs; a failure HRESULT becomes
// DISP_E_EXCEPTION with the member's code in the exception information,
// success hands the member's result to the caller. An exception from the
// member never passes: bad_alloc is E_OUTOFMEMORY, any other E_UNEXPECTED.
//
// Main thread, as every automation call.
#include "app/automation/ComObject.h"
#include "app/automation/TypeCatalogue.h"
#include "app/scripting/AutomationVariant.h"

#include <vector>

namespace korr::automation {

// One member call through Invoke: the converted [in] arguments in
// declaration order and the result the member fills.
struct MemberCall
{
    const MemberRow* member = nullptr;
    std::vector<Variant> args;
    Variant result;
};

// The member table of an object: runs one row of its interface.
class MemberTarget
{
public:
    virtual HRESULT invokeMember(MemberCall& call) = 0;

protected:
    ~MemberTarget() = default;
};

HRESULT catalogueIdsOfNames(const TypeDescription& description, const wchar_t* const* names,
                            unsigned count, DISPID* ids);

HRESULT catalogueInvoke(const TypeDescription& description, MemberTarget& target, DISPID member,
                        std::uint16_t flags, DispParams* params, Variant* result,
                        ExcepInfo* exception, unsigned* argumentError);

// The type information of one interface of the catalogue, with one
// reference for the caller; null for an IID the catalogue lacks.
ComTypeInfo* catalogueTypeInfo(const Guid& iid);
// The description behind a type information object made above, or null.
const TypeDescription* describedBy(ComTypeInfo* info);

} // namespace korr::automation
