#pragma once
// vellora::Option: a selection value of the ECU. Main thread only.
#include "ecu/objects/ComType.h"

namespace vellora {

class Option : public ComType
{
public:
    Option() = default;
    Option(const korr::String& name, Vdf* vdf) : ComType(name, vdf) {}
    Option(const Option&) = default;

    bool accept(korr::Visitor& visitor) override
    {
        return acceptAs<Option, ComType>(this, visitor);
    }
    std::unique_ptr<MetaObject> clone() const override { return std::make_unique<Option>(*this); }
    Option* asOption() override { return this; }
    VdfObjectId objectId() const override { return VdfObjectId::Option; }
    const char* className() const override { return "vellora::Option"; }

    // The export record, 3 zero bytes, the scaling source (i32), the
    // function table part.
    void serializeV306Record(VdfArchive& ar) override;

    std::uint32_t optionWord() const { return optionWord_; }
    void setOptionWord(std::uint32_t word) { optionWord_ = word; }

private:
    std::uint32_t optionWord_ = 0;
};

} // namespace vellora
