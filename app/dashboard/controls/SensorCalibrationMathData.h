#pragma once
// The maths behind a sensor description's "Function" method: its transfer
// function text compiled once and run for one input value at a time, and
// the math information the code editor completes and checks against (the
// built-in functions and the given units).
//
// compile keeps the program only when the text parses, every name in it is
// known and it binds without layers; its input is the variable x (the
// letter X in the text), failing that $1, failing that 1. evaluate without
// a program (or with an empty one) gives x back; a result that is neither a
// real nor an integer gives NaN. Main thread only.
#include "analysis/logs/MathInfoProvider.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <memory>

namespace korr::units {
class UnitsModel;
}

namespace lumo {
class MathProgram;
class MathVM;
} // namespace lumo

namespace txcore {

class SensorCalibrationMathData : public lumo::MathInfoProvider
{
public:
    struct Result
    {
        bool ok = true;
        korr::String message;
    };

    // The units the math information resolves unit texts with; the default
    // unit system without.
    explicit SensorCalibrationMathData(
        std::shared_ptr<const korr::units::UnitsModel> units = nullptr);
    ~SensorCalibrationMathData() override;

    lumo::MathInfoPtr mathInfo() const override { return info_; }

    Result compile(const korr::String& text);
    double evaluate(double x);
    bool hasProgram() const { return program_ != nullptr; }

private:
    lumo::MathInfoPtr info_;
    std::unique_ptr<lumo::MathProgram> program_;
    std::unique_ptr<lumo::MathVM> vm_;
    std::int64_t input_ = -1;
};

} // namespace txcore
