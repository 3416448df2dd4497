#include "app/automation/CatalogueDispatch.h"

#include "app/automation/VariantChange.h"

#include <new>

namespace korr::automation {
namespace {

class CatalogueTypeInfo final : public ComObject<ComTypeInfo>
{
public:
    explicit CatalogueTypeInfo(const TypeDescription& description) : description_(description) {}

    HRESULT QueryInterface(const Guid& iid, void** result) override
    {
        return answerQuery(iid, result, IID_NULL);
    }
    const char* interfaceName() const override { return description_.name; }

    const TypeDescription& description_;
};

bool sameNameNoCase(const char* ascii, const wchar_t* name)
{
    for (; *ascii && *name; ++ascii, ++name) {
        const wchar_t a = wchar_t(*ascii);
        const wchar_t b = *name;
        const auto lower = [](wchar_t c) {
            return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c;
        };
        if (lower(a) != lower(b))
            return false;
    }
    return *ascii == 0 && *name == 0;
}

// The row the flags ask for, or null.
const MemberRow* rowFor(const TypeDescription& description, DISPID member, std::uint16_t flags)
{
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    for (const MemberRow& row : description.members) {
        if (row.id != member)
            continue;
        if (put ? row.kind == MemberKind::PropertyPut
                : (row.kind == MemberKind::PropertyGet && (flags & DISPATCH_PROPERTYGET)) ||
                      (row.kind == MemberKind::Method && (flags & DISPATCH_METHOD)))
            return &row;
    }
    return nullptr;
}

VarType scalarType(ParamType type)
{
    switch (type) {
    case ParamType::Long:
        return VT_I4;
    case ParamType::Int:
        return VT_INT;
    case ParamType::UInt:
        return VT_UINT;
    case ParamType::UInt64:
        return VT_UI8;
    case ParamType::Double:
        return VT_R8;
    case ParamType::Bool:
        return VT_BOOL;
    case ParamType::Bstr:
        return VT_BSTR;
    case ParamType::Enumeration:
        return VT_I4;
    default:
        return VT_EMPTY;
    }
}

// The argument as the parameter takes it.
HRESULT convertArgument(const ParamRow& param, const Variant& arg, Variant& out)
{
    switch (param.type) {
    case ParamType::Variant:
        // A VARIANT* parameter takes a by-reference VARIANT as the value it
        // refers to, as the model's dispatcher passes its pointer on.
        if (param.indirection > 0 && arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal) {
            out = *arg.pvarVal;
            return S_OK;
        }
        out = arg;
        return S_OK;
    case ParamType::Dispatch:
    case ParamType::Interface: {
        const Variant* value = arg.dereferenced();
        if (!value)
            return DISP_E_TYPEMISMATCH;
        if (value->vt == VT_NULL) {
            out = Variant::ofDispatch(nullptr);
            return S_OK;
        }
        return changeType(*value, VT_DISPATCH, out);
    }
    case ParamType::VariantArray: {
        const Variant* value = arg.dereferenced();
        if (!value || value->vt != (VT_ARRAY | VT_VARIANT))
            return DISP_E_TYPEMISMATCH;
        out = *value;
        return S_OK;
    }
    default:
        return changeType(arg, scalarType(param.type), out);
    }
}

bool omitted(const Variant& arg)
{
    return arg.vt == VT_ERROR && arg.scode == DISP_E_PARAMNOTFOUND;
}

} // namespace

HRESULT catalogueIdsOfNames(const TypeDescription& description, const wchar_t* const* names,
                            unsigned count, DISPID* ids)
{
    if (!ids || (count && !names))
        return E_INVALIDARG;
    for (unsigned i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    if (count == 0)
        return S_OK;
    const MemberRow* found = nullptr;
    if (names[0])
        for (const MemberRow& row : description.members)
            if (sameNameNoCase(row.name, names[0])) {
                found = &row;
                break;
            }
    if (!found)
        return DISP_E_UNKNOWNNAME;
    ids[0] = found->id;
    HRESULT hr = S_OK;
    for (unsigned i = 1; i < count; ++i) {
        // The parameters of the row with that name that has the most of them.
        bool named = false;
        for (const MemberRow& row : description.members) {
            if (row.id != found->id)
                continue;
            for (std::size_t p = 0; p < row.params.size() && !named; ++p)
                if (names[i] && *row.params[p].name &&
                    sameNameNoCase(row.params[p].name, names[i])) {
                    ids[i] = static_cast<DISPID>(p);
                    named = true;
                }
        }
        if (!named)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT catalogueInvoke(const TypeDescription& description, MemberTarget& target, DISPID member,
                        std::uint16_t flags, DispParams* params, Variant* result,
                        ExcepInfo* exception, unsigned* argumentError)
{
    if (!params || (params->count && !params->args) || params->namedCount > params->count ||
        (params->namedCount && !params->namedIds))
        return E_INVALIDARG;
    const MemberRow* row = rowFor(description, member, flags);
    if (!row)
        return DISP_E_MEMBERNOTFOUND;
    const bool put = row->kind == MemberKind::PropertyPut;
    if (put) {
        if (params->namedCount != 1 || params->namedIds[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTOPTIONAL;
    } else if (params->namedCount != 0) {
        return DISP_E_NONAMEDARGS;
    }
    try {
        MemberCall call;
        call.member = row;
        unsigned inCount = 0;
        for (const ParamRow& param : row->params)
            if (param.flags & In)
                ++inCount;
        if (params->count > inCount)
            return DISP_E_BADPARAMCOUNT;
        unsigned position = 0;
        for (const ParamRow& param : row->params) {
            if (!(param.flags & In))
                continue;
            const bool given = position < params->count;
            // Invoke's arguments come last first.
            const unsigned index = params->count - 1 - position;
            const Variant* arg = given ? &params->args[index] : nullptr;
            if (!arg || omitted(*arg)) {
                if (!(param.flags & Optional))
                    return given ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
                call.args.push_back(Variant::missing());
            } else {
                Variant converted;
                const HRESULT hr = convertArgument(param, *arg, converted);
                if (failed(hr)) {
                    if (argumentError)
                        *argumentError = index;
                    return hr;
                }
                call.args.push_back(std::move(converted));
            }
            ++position;
        }
        const HRESULT hr = target.invokeMember(call);
        if (failed(hr)) {
            if (exception) {
                *exception = ExcepInfo();
                exception->scode = hr;
            }
            return DISP_E_EXCEPTION;
        }
        if (result)
            *result = std::move(call.result);
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

ComTypeInfo* catalogueTypeInfo(const Guid& iid)
{
    const TypeDescription* description = findInterface(iid);
    return description ? new CatalogueTypeInfo(*description) : nullptr;
}

const TypeDescription* describedBy(ComTypeInfo* info)
{
    auto* ours = dynamic_cast<CatalogueTypeInfo*>(info);
    return ours ? &ours->description_ : nullptr;
}

} // namespace korr::automation
