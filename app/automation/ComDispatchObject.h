#pragma once
// The base of every automation object with a dual interface I (a
// ComDispatch with a static `iid`): IDispatch over the type catalogue.
//
// The constructor takes the type information of I from the catalogue and
// the destructor gives it back. GetTypeInfoCount answers 1 (E_NOTIMPL for a
// null pointer); GetTypeInfo answers the type information for index 0 and
// DISP_E_BADINDEX, with null stored, for any other (E_INVALIDARG for a null
// out pointer). GetIDsOfNames and Invoke go through the catalogue
// (CatalogueDispatch.h), the interface id and locale ignored. When a member
// failed through Invoke (DISP_E_EXCEPTION) and the exception information
// has no description yet, the object's errorDescription fills it when that
// is not empty; the HRESULT stays as the dispatch gave it.
//
// A concrete class answers QueryInterface (answerQuery with I::iid) and
// runs its members in invokeMember, switching on the row's id and kind.
#include "app/automation/CatalogueDispatch.h"
#include "app/automation/ComObject.h"
#include "core/foundation/base/String.h"

namespace korr {

template <class I, class Threading = ComMultiThreaded>
class ComDispatchObject : public ComObject<I, Threading>, public automation::MemberTarget
{
public:
    ComDispatchObject()
        : typeInfo_(automation::catalogueTypeInfo(I::iid)),
          description_(automation::findInterface(I::iid))
    {}
    ~ComDispatchObject() override
    {
        if (typeInfo_)
            typeInfo_->Release();
    }

    // The object's last failure; empty unless a class says otherwise.
    virtual String errorDescription() { return String(); }

    HRESULT GetTypeInfoCount(unsigned* count) override
    {
        if (!count)
            return E_NOTIMPL;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned index, LCID, ComTypeInfo** info) override
    {
        if (!info)
            return E_INVALIDARG;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        if (!typeInfo_)
            return E_UNEXPECTED;
        typeInfo_->AddRef();
        *info = typeInfo_;
        return S_OK;
    }
    HRESULT GetIDsOfNames(const Guid&, const wchar_t* const* names, unsigned count, LCID,
                          DISPID* ids) override
    {
        if (!description_)
            return E_UNEXPECTED;
        return automation::catalogueIdsOfNames(*description_, names, count, ids);
    }
    HRESULT Invoke(DISPID member, const Guid&, LCID, std::uint16_t flags, DispParams* params,
                   automation::Variant* result, ExcepInfo* exception,
                   unsigned* argumentError) override
    {
        if (!description_)
            return E_UNEXPECTED;
        const HRESULT hr = automation::catalogueInvoke(*description_, *this, member, flags, params,
                                                       result, exception, argumentError);
        if (hr == DISP_E_EXCEPTION && exception && exception->description.IsEmpty()) {
            try {
                String text = errorDescription();
                if (!text.IsEmpty())
                    exception->description = std::move(text);
            } catch (...) {
                // The failure stands without its text.
            }
        }
        return hr;
    }

private:
    ComTypeInfo* typeInfo_;
    const automation::TypeDescription* description_;
};

} // namespace korr
