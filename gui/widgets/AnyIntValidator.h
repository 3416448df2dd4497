#pragma once
// korr::gui::wx::AnyIntValidator: the text rule of an integer of a given bit
// width in any of four notations: decimal ("-12", "+7"), hexadecimal
// ("0x1F"), binary ("0b101") and octal ("0o17"), each with an optional sign.
// While typing: a space is Invalid; an empty text, a lone sign or a bare
// prefix is Intermediate; a number is Acceptable when its bits fit the
// maximum width (0, or more than 64: no limit), else Invalid. Leading zeros of
// a hexadecimal number do not count; a negative decimal needs one sign bit
// more than its magnitude. fixup leaves the text unchanged. Main thread only.
#include "gui/widgets/NumberPattern.h"
#include "gui/widgets/Validator.h"

namespace korr::gui::wx {

class AnyIntValidator : public Validator
{
public:
    explicit AnyIntValidator(int maximumBits = 0);

    State validate(const String& text, int& caret) override;

    void setMaximumBits(int bits) { maximumBits_ = bits; }
    int maximumBits() const { return maximumBits_; }

    // The number of bits the text needs, or -1 when it is no number of one
    // of the four notations (the counting of validate).
    static int bitsOf(const String& text);

private:
    int maximumBits_ = 0;
    NumberPattern acceptable_;
    NumberPattern intermediate_;
};

} // namespace korr::gui::wx
