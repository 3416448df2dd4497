#pragma once
// The few types of the component object model that the automation server
// speaks: result codes, interface ids and the reference-counted base
// interface. Our own definitions with the values the model gives them; no
// system headers.
#include <array>
#include <cstdint>

namespace korr {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HRESULT(0x80040110u);

// A 128-bit interface or class id.
struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    bool operator==(const Guid&) const = default;
};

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

} // namespace korr
