#include "app/automation/ComFileOptions.h"

#include "gui/windows/AppMessageBox.h"

namespace korr {

using namespace gui::wx;

namespace {

// The bits in member id order.
constexpr unsigned kBitOfId[] = {0,
                                 OverwriteAllow,
                                 OverwriteSilent,
                                 DiscardModifiedFiles,
                                 PromptSaveModified,
                                 UpdateRecentFiles};

} // namespace

HRESULT ComFileOptions::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, ITXv4FileOptions::iid);
}

HRESULT ComFileOptions::getBit(unsigned bit, std::int32_t* value) const
{
    if (!value)
        return E_INVALIDARG;
    *value = (word_ & bit) ? 1 : 0;
    return S_OK;
}

HRESULT ComFileOptions::putBit(unsigned bit, std::int32_t value)
{
    if (value != 0)
        word_ |= bit;
    else
        word_ &= ~bit;
    return S_OK;
}

// clang-format off
HRESULT ComFileOptions::get_OverwriteAllow(std::int32_t* v) { return getBit(OverwriteAllow, v); }
HRESULT ComFileOptions::put_OverwriteAllow(std::int32_t v) { return putBit(OverwriteAllow, v); }
HRESULT ComFileOptions::get_OverwriteSilent(std::int32_t* v) { return getBit(OverwriteSilent, v); }
HRESULT ComFileOptions::put_OverwriteSilent(std::int32_t v) { return putBit(OverwriteSilent, v); }
HRESULT ComFileOptions::get_SaveModifiedDiscard(std::int32_t* v) { return getBit(DiscardModifiedFiles, v); }
HRESULT ComFileOptions::put_SaveModifiedDiscard(std::int32_t v) { return putBit(DiscardModifiedFiles, v); }
HRESULT ComFileOptions::get_SaveModifiedPrompt(std::int32_t* v) { return getBit(PromptSaveModified, v); }
HRESULT ComFileOptions::put_SaveModifiedPrompt(std::int32_t v) { return putBit(PromptSaveModified, v); }
HRESULT ComFileOptions::get_UpdateRecentFiles(std::int32_t* v) { return getBit(UpdateRecentFiles, v); }
HRESULT ComFileOptions::put_UpdateRecentFiles(std::int32_t v) { return putBit(UpdateRecentFiles, v); }
// clang-format on

HRESULT ComFileOptions::invokeMember(automation::MemberCall& call)
{
    const automation::MemberRow& row = *call.member;
    if (row.id < 1 || row.id > 5)
        return DISP_E_MEMBERNOTFOUND;
    const unsigned bit = kBitOfId[row.id];
    if (row.kind == automation::MemberKind::PropertyPut)
        return putBit(bit, call.args.at(0).lVal);
    std::int32_t value = 0;
    const HRESULT hr = getBit(bit, &value);
    call.result = automation::Variant::ofI4(value);
    return hr;
}

} // namespace korr
