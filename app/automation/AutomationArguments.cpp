#include "app/automation/AutomationArguments.h"

#include "app/automation/AutomationCall.h"
#include "app/automation/VariantChange.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "gui/windows/AppMessageBox.h"

#include <cstdint>

namespace korr::automation {
namespace {

// The property `name` of the options object, or nothing.
std::optional<Variant> readProperty(const Variant& options, const wchar_t* name)
{
    ComDispatch* object = optionsObject(options);
    if (!object || !name)
        return std::nullopt;
    DISPID id = DISPID_UNKNOWN;
    const wchar_t* names[] = {name};
    if (failed(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id)))
        return std::nullopt;
    DispParams none;
    Variant value;
    if (failed(object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &none,
                              &value, nullptr, nullptr)))
        return std::nullopt;
    if (value.vt == VT_UNKNOWN)
        return std::nullopt;
    return value;
}

struct WordOption
{
    unsigned bit;
    const wchar_t* name;
};

constexpr WordOption kWordOptions[] = {
    {gui::wx::OverwriteAllow, L"allowFileOverwrite"},
    {gui::wx::OverwriteSilent, L"silentFileOverwrite"},
    {gui::wx::DiscardModifiedFiles, L"discardModifiedFiles"},
    {gui::wx::PromptSaveModified, L"promptSaveModified"},
    {gui::wx::UpdateRecentFiles, L"updateRecentFiles"},
};

} // namespace

ComDispatch* optionsObject(const Variant& options)
{
    if (options.vt == VT_DISPATCH)
        return options.pdispVal;
    if (options.vt == (VT_BYREF | VT_DISPATCH) && options.pvarVal) {
        const Variant& referred = *options.pvarVal;
        return referred.vt == VT_DISPATCH ? referred.pdispVal : nullptr;
    }
    return nullptr;
}

bool readBoolOption(const Variant& options, const wchar_t* name, bool defaultValue)
{
    std::optional<Variant> value = readProperty(options, name);
    if (!value || failed(changeTypeInPlace(*value, VT_BOOL, LOCALE_SYSTEM_DEFAULT)))
        return defaultValue;
    return value->boolVal == VARIANT_TRUE;
}

String readTextOption(const Variant& options, const wchar_t* name)
{
    std::optional<Variant> value = readProperty(options, name);
    if (!value || failed(changeTypeInPlace(*value, VT_BSTR, LOCALE_SYSTEM_DEFAULT)))
        return String();
    return value->bstrVal;
}

korr::Variant readValueOption(const Variant& options, const wchar_t* name)
{
    std::optional<Variant> value = readProperty(options, name);
    if (!value)
        return korr::Variant(korr::Variant::null);
    return toKorrVariant(*value);
}

bool readValueOption(const Variant& options, const wchar_t* name, korr::Variant& out)
{
    std::optional<Variant> value = readProperty(options, name);
    if (!value)
        return false;
    out = toKorrVariant(*value);
    return true;
}

unsigned readFileOptionsWord(const Variant& options)
{
    unsigned word = gui::wx::kDefaultFileOptions;
    if (!optionsObject(options))
        return word;
    for (const WordOption& option : kWordOptions) {
        if (readBoolOption(options, option.name, (word & option.bit) != 0))
            word |= option.bit;
        else
            word &= ~option.bit;
    }
    return word;
}

unsigned fileOptionsWordOf(ITXv4FileOptions* options)
{
    if (!options)
        return gui::wx::kDefaultFileOptions;
    unsigned word = 0;
    const auto bit = [&](HRESULT (ITXv4FileOptions::*get)(std::int32_t*), unsigned flag) {
        std::int32_t value = 0;
        if (succeeded((options->*get)(&value)) && value != 0)
            word |= flag;
    };
    bit(&ITXv4FileOptions::get_OverwriteAllow, gui::wx::OverwriteAllow);
    bit(&ITXv4FileOptions::get_OverwriteSilent, gui::wx::OverwriteSilent);
    bit(&ITXv4FileOptions::get_SaveModifiedDiscard, gui::wx::DiscardModifiedFiles);
    bit(&ITXv4FileOptions::get_SaveModifiedPrompt, gui::wx::PromptSaveModified);
    return word;
}

String textArgument(const Variant& value)
{
    const Variant* v = value.dereferenced();
    if (!v || v->vt != VT_BSTR)
        return String();
    return v->bstrVal;
}

korr::Variant toKorrVariant(const Variant& value)
{
    switch (value.vt) {
    case VT_NULL:
        return korr::Variant(korr::Variant::null);
    case VT_I1:
        return korr::Variant(std::int32_t(value.cVal));
    case VT_I2:
        return korr::Variant(std::int32_t(value.iVal));
    case VT_UI1:
        return korr::Variant(std::int32_t(value.bVal));
    case VT_UI2:
        return korr::Variant(std::int32_t(value.uiVal));
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        return korr::Variant(static_cast<unsigned int>(value.ulVal));
    case VT_I8:
        return korr::Variant(static_cast<long long>(value.llVal));
    case VT_UI8:
        return korr::Variant(static_cast<unsigned long long>(value.ullVal));
    case VT_R4:
        return korr::Variant(value.fltVal);
    case VT_R8:
        return korr::Variant(value.dblVal);
    case VT_BOOL:
        return korr::Variant(value.boolVal != 0);
    case VT_BSTR:
        return korr::Variant(value.bstrVal);
    default:
        return korr::Variant();
    }
}

Variant toAutomationVariant(const korr::Variant& value)
{
    using Kind = korr::Variant::Kind;
    switch (value.kind()) {
    case Kind::Null:
        return Variant::ofNull();
    case Kind::Bool:
        return Variant::ofBool(value.toBool());
    case Kind::Int32:
        return Variant::ofI4(value.toInt());
    case Kind::UInt32:
    case Kind::Colour:
        return Variant::ofUI4(value.toUInt());
    case Kind::Pointer:
        return Variant::ofUI4(
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value.toPointer())));
    case Kind::Int64:
        return Variant::ofI8(value.toInt64());
    case Kind::UInt64:
        return Variant::ofUI8(value.toUInt64());
    case Kind::Double:
        return Variant::ofR8(value.toDouble());
    case Kind::Float: {
        Variant r;
        r.vt = VT_R4;
        r.fltVal = value.toFloat();
        return r;
    }
    case Kind::String:
        return Variant::ofBstr(value.toString());
    default:
        return Variant();
    }
}

HRESULT runOrDefer(bool deferred, std::function<HRESULT()> work,
                   std::optional<unsigned> fileOptions, std::function<bool()> targetAlive)
{
    if (!deferred) {
        if (targetAlive && !targetAlive())
            return E_POINTER;
        return work();
    }
    auto later = [work = std::move(work), fileOptions, targetAlive = std::move(targetAlive)]() {
        if (targetAlive && !targetAlive())
            return;
        automationCall(nullptr, work, fileOptions);
    };
    MessageDelegateServer::instance().post(makeMessageDelegate(std::move(later)));
    return S_OK;
}

} // namespace korr::automation
