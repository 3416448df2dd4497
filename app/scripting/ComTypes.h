#pragma once
// The few types of the component object model that scripts and the
// automation server exchange: result codes, interface ids, member ids, the
// reference-counted base interface and the late-bound dispatch interface
// with its type information. Our own definitions with the values the model
// gives them; no system headers. The calling convention is the model's:
// arguments of Invoke arrive last first, results through out pointers.
#include "core/foundation/base/String.h"

#include <array>
#include <cstdint>

namespace korr::automation {
struct Variant;
}

namespace korr {

using HRESULT = std::int32_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;

constexpr bool succeeded(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool failed(HRESULT hr)
{
    return hr < 0;
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HRESULT(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = HRESULT(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = HRESULT(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = HRESULT(0x8002000Bu);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HRESULT(0x8002000Fu);

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// Invoke's flags.
inline constexpr std::uint16_t DISPATCH_METHOD = 0x1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 0x2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 0x4;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

// A 128-bit interface or class id.
struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    bool operator==(const Guid&) const = default;
};

inline constexpr Guid IID_NULL{};
// {00000000-0000-0000-C000-000000000046}
inline constexpr Guid IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00020400-0000-0000-C000-000000000046}
inline constexpr Guid IID_IDispatch{
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The base of every automation interface: reference counting and the
// request for another interface of the same object.
class ComUnknown
{
public:
    // S_OK with an added reference in *result, or E_NOINTERFACE with null
    // (E_POINTER when result is null).
    virtual HRESULT QueryInterface(const Guid& iid, void** result) = 0;
    virtual std::uint32_t AddRef() = 0;
    // The object goes when the count reaches 0.
    virtual std::uint32_t Release() = 0;

protected:
    ~ComUnknown() = default;
};

// The arguments of one Invoke: `args[0]` is the last argument; the first
// `namedCount` of them carry the member ids in `namedIds` (a put's value
// carries DISPID_PROPERTYPUT).
struct DispParams
{
    automation::Variant* args = nullptr;
    const DISPID* namedIds = nullptr;
    unsigned count = 0;
    unsigned namedCount = 0;
};

// What a member that failed through Invoke leaves for its caller.
struct ExcepInfo
{
    std::uint16_t code = 0;
    String source;
    String description; // empty: none
    HRESULT scode = S_OK;
};

class ComTypeInfo;

// The late-bound interface every automation object answers for.
class ComDispatch : public ComUnknown
{
public:
    virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, LCID locale, ComTypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(const Guid& iid, const wchar_t* const* names, unsigned count,
                                  LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, const Guid& iid, LCID locale, std::uint16_t flags,
                           DispParams* params, automation::Variant* result, ExcepInfo* exception,
                           unsigned* argumentError) = 0;

protected:
    ~ComDispatch() = default;
};

// The description of one interface, as a counted object.
class ComTypeInfo : public ComUnknown
{
public:
    // The interface's name ("ITXv4Application").
    virtual const char* interfaceName() const = 0;

protected:
    ~ComTypeInfo() = default;
};

} // namespace korr
