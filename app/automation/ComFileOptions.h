#pragma once
// The file options a client passes to file methods (ITXv4FileOptions): one
// word of the file-options bits, 6 when made (silent overwrite, discard
// modified files). Each property reads its bit as 0 or 1 and a put sets the
// bit for any value but 0. Accessors only, no automation scope; a null out
// pointer is E_INVALIDARG.
#include "app/automation/ComDispatchObject.h"
#include "app/automation/ComInterfaces.h"

namespace korr {

class ComFileOptions final : public ComDispatchObject<ITXv4FileOptions>
{
public:
    ComFileOptions() = default;

    HRESULT QueryInterface(const Guid& iid, void** result) override;

    HRESULT get_OverwriteAllow(std::int32_t* value) override;
    HRESULT put_OverwriteAllow(std::int32_t value) override;
    HRESULT get_OverwriteSilent(std::int32_t* value) override;
    HRESULT put_OverwriteSilent(std::int32_t value) override;
    HRESULT get_SaveModifiedDiscard(std::int32_t* value) override;
    HRESULT put_SaveModifiedDiscard(std::int32_t value) override;
    HRESULT get_SaveModifiedPrompt(std::int32_t* value) override;
    HRESULT put_SaveModifiedPrompt(std::int32_t value) override;
    HRESULT get_UpdateRecentFiles(std::int32_t* value) override;
    HRESULT put_UpdateRecentFiles(std::int32_t value) override;

    unsigned word() const { return word_; }

private:
    HRESULT invokeMember(automation::MemberCall& call) override;
    HRESULT getBit(unsigned bit, std::int32_t* value) const;
    HRESULT putBit(unsigned bit, std::int32_t value);

    unsigned word_ = 6; // silent overwrite, discard modified files
};

} // namespace korr
