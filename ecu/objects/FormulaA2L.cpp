/*
 * Builds the cells used as formula inputs and puts an owner, FormulaA2L, in front of the program
 * that holds them. The program is created on demand: compile() and inputs() make it, reset() drops
 * it, and the queries leave a missing one missing and answer NaN, false, 0 or null.
 */
#include "ecu/objects/FormulaA2L.h"

#include <cmath>
#include <limits>

namespace vellora {

FormulaContext::~FormulaContext() = default;

// Each maker sets the code and the one field that goes with it. The other fields keep their
// defaults, so test the code before reading a field.
FormulaCell FormulaCell::makeNumber(double value)
{
    FormulaCell c;
    c.code = static_cast<std::uint32_t>(korr::parsers::lang_formula_a2l::Symbol::Number);
    c.number = value;
    return c;
}

FormulaCell FormulaCell::makeObject(MetaObject* object)
{
    FormulaCell c;
    c.code = static_cast<std::uint32_t>(korr::parsers::lang_formula_a2l::Symbol::ObjectReference);
    c.object = object;
    return c;
}

FormulaCell FormulaCell::makeInput(std::uint32_t index)
{
    FormulaCell c;
    c.code = static_cast<std::uint32_t>(korr::parsers::lang_formula_a2l::Symbol::InputVariable);
    c.index = index;
    return c;
}

FormulaA2LProgram::FormulaA2LProgram() = default;
FormulaA2LProgram::~FormulaA2LProgram() = default;

bool FormulaA2LProgram::compile(const korr::String& text, FormulaContext* context,
                                korr::parsers::Reporter*, std::vector<FormulaUsedName>* usedNames)
{
    context_ = context;
    instructions_.clear();
    referenced_.clear();
    source_ = text;
    if (usedNames)
        usedNames->clear();
    return false;
}

double FormulaA2LProgram::evaluate()
{
    return std::numeric_limits<double>::quiet_NaN();
}

FormulaA2L::FormulaA2L() = default;
FormulaA2L::~FormulaA2L() = default;

FormulaA2LProgram& FormulaA2L::ensureProgram()
{
    if (!program_)
        program_ = std::make_unique<FormulaA2LProgram>();
    return *program_;
}

bool FormulaA2L::compile(const korr::String& text, FormulaContext* context,
                         korr::parsers::Reporter* reporter,
                         std::vector<FormulaUsedName>* usedNames)
{
    return ensureProgram().compile(text, context, reporter, usedNames);
}

double FormulaA2L::evaluate()
{
    return program_ ? program_->evaluate() : std::numeric_limits<double>::quiet_NaN();
}

bool FormulaA2L::hasProgram() const
{
    // A program with an empty instruction list counts as none; inputs() alone may have created it.
    return program_ && !program_->instructions().empty();
}

int FormulaA2L::referencedObjectCount() const
{
    return program_ ? static_cast<int>(program_->referencedObjects().size()) : 0;
}

MetaObject* FormulaA2L::referencedObject(int index) const
{
    // The sign is tested before the cast, since -1 as size_t would become a huge index.
    if (!program_ || index < 0 ||
        static_cast<std::size_t>(index) >= program_->referencedObjects().size())
        return nullptr;
    return program_->referencedObjects()[static_cast<std::size_t>(index)];
}

void FormulaA2L::reset()
{
    program_.reset();
}

// The reference points into the program, so it must not be kept across reset().
std::vector<FormulaCell>& FormulaA2L::inputs()
{
    return ensureProgram().inputs();
}

} // namespace vellora
