/*
 * Compiles a transfer function text into a bound program and runs it for single inputs. compile
 * must succeed before evaluate computes anything; the two share the program, the index of its
 * input variable and a VM that is created on the first run and reused until the next compile.
 * Errors in the text come back as a result with a message, while failures during a run become NaN,
 * so a caller sampling many inputs can carry on past a bad one.
 */
#include "app/dashboard/controls/SensorCalibrationMathData.h"

#include "analysis/logdata/LayerEntry.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/logs/MathLibrary.h"
#include "analysis/math/MathFunctionRegistry.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVM.h"
#include "analysis/math/MathValueBlock.h"
#include "core/foundation/base/Exception.h"
#include "core/units/UnitSystem.h"

#include <limits>
#include <vector>

namespace txcore {

using korr::String;

SensorCalibrationMathData::SensorCalibrationMathData(
    std::shared_ptr<const korr::units::UnitsModel> units)
{
    if (!units) {
        // The default unit system is built once, on first need, and shared by all instances.
        static const std::shared_ptr<korr::units::UnitSystem> defaults =
            korr::units::UnitSystem::createDefault();
        // The aliasing constructor points at the quantities member but shares ownership of the
        // whole unit system, so the model cannot outlive the object that contains it.
        units = std::shared_ptr<const korr::units::UnitsModel>(defaults, &defaults->quantities);
    }
    lumo::MathLibrary library;
    library.functions() = lumo::builtinFunctions();
    info_ = lumo::MathInfoPtr(new lumo::MathInfo(std::move(units), {}, &library));
}

// Defined here because the header only forward-declares the program and VM types, and unique_ptr
// needs them complete to delete them.
SensorCalibrationMathData::~SensorCalibrationMathData() = default;

SensorCalibrationMathData::Result SensorCalibrationMathData::compile(const String& text)
{
    Result result;
    // The old state goes first, so a text that fails leaves no program behind and evaluate returns
    // its input unchanged. The VM goes too, so no variable values carry over to the next program.
    program_.reset();
    vm_.reset();
    input_ = -1;
    try {
        auto program = std::make_unique<lumo::MathProgram>(info_);
        const lumo::MathStatus parsed = lumo::parseMathProgram(text, *program, nullptr, info_);
        if (!parsed.ok)
            return {false, parsed.message};
        // A parse can succeed and still have recorded errors; the first of them is reported.
        if (!program->errors().empty())
            return {false, program->errors().front().message};
        if (!program->bind(std::vector<lumo::LayerEntry>(), nullptr, 0))
            return {false, String(korr::translate("Failed to prepare program."))};
        for (const char* name : {"x", "$1", "1"}) {
            // The first name the program uses wins. If it uses none of them, input_ stays -1 and
            // the function runs without an input, as a constant does.
            input_ = program->variableIndex(String(name));
            if (input_ >= 0)
                break;
        }
        // Stored only after every check has passed, so hasProgram means ready to run.
        program_ = std::move(program);
    } catch (const korr::Exception& error) {
        program_.reset();
        input_ = -1;
        return {false, error.message()};
    }
    return result;
}

double SensorCalibrationMathData::evaluate(double x)
{
    if (!program_ || program_->instructions().empty())
        return x;
    if (!vm_)
        vm_ = std::make_unique<lumo::MathVM>();
    // The input must be in the VM before execute runs.
    if (input_ >= 0)
        vm_->assignVariable(std::size_t(input_), lumo::MathValue::ofReal(x), 0);
    lumo::MathValueBlock block;
    try {
        vm_->execute(block, *program_, 1);
    } catch (const korr::Exception&) {
        // A run that fails (a division the language refuses, a call out of
        // its range) gives no value at that input.
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (block.count < 1)
        return std::numeric_limits<double>::quiet_NaN();
    // The run was for one row, so lane 0 holds the whole result.
    const lumo::MathValue& value = block.lanes[0];
    switch (value.kind) {
    case lumo::MathValueKind::Real:
        return value.realPayload();
    case lumo::MathValueKind::Int:
        return double(value.intPayload());
    case lumo::MathValueKind::UInt:
        return double(value.uintPayload());
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

} // namespace txcore
