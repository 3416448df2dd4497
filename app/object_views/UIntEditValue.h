#pragma once
// The value behind the spin, knob and slider edits of an unsigned integer
// in a fixed range (a number of passes, a slice index). Typed text, new
// values and positions are taken as given; only steps keep to the range.
// Doubles that do not fit 32 bits unsigned saturate (negative to 0, too
// large to the largest value); NaN changes nothing. The position is
// (value - minimum) / span, or value - minimum when the span is 0; a
// position that was set is kept as set. Reference counted; main thread
// only.
#include "gui/widgets/EditValue.h"

#include <cstdint>

namespace korr {

class UIntEditValue : public gui::wx::EditValue
{
public:
    UIntEditValue(std::uint32_t minimum, std::uint32_t maximum);
    ~UIntEditValue() override;

    void setText(const String& text) override;
    void setPosition(double position) override;
    void setValue(double value) override;
    String text() const override;
    double position() const override { return position_; }
    double value() const override { return value_; }
    void step(int n) override;

    std::uint32_t rawValue() const { return value_; }
    std::uint32_t minimum() const { return minimum_; }
    std::uint32_t maximum() const { return maximum_; }

    // A double toward zero in 32 bits unsigned, saturated; false for NaN.
    static bool toUInt32(double d, std::uint32_t& out);

private:
    void updatePosition();

    std::uint32_t value_ = 0;
    std::uint32_t minimum_;
    std::uint32_t maximum_;
    std::uint32_t span_;
    double position_ = 0.0;
};

} // namespace korr
