#include "analysis/math/MathVM.h"

// The signal functions, de-clicking and the filters read other samples and
// keep state between runs; until their bodies land a call of one fails like
// an unhandled instruction ("Unhandled Instruction.").

namespace lumo {

bool MathVM::fnIntegrate1()
{
    return opUnhandled();
}

bool MathVM::fnIntegrate2()
{
    return opUnhandled();
}

bool MathVM::fnIntegrateLap()
{
    return opUnhandled();
}

bool MathVM::fnIntegrateAdd()
{
    return opUnhandled();
}

bool MathVM::fnIntegrateSum()
{
    return opUnhandled();
}

bool MathVM::fnDerivative1()
{
    return opUnhandled();
}

bool MathVM::fnDerivative2()
{
    return opUnhandled();
}

bool MathVM::fnDelta()
{
    return opUnhandled();
}

bool MathVM::fnAbsDelta()
{
    return opUnhandled();
}

bool MathVM::fnDeclick()
{
    return opUnhandled();
}

bool MathVM::fnDeclickIf()
{
    return opUnhandled();
}

bool MathVM::fnPrev1()
{
    return opUnhandled();
}

bool MathVM::fnPrev0()
{
    return opUnhandled();
}

bool MathVM::fnAtSample()
{
    return opUnhandled();
}

bool MathVM::fnAtSeconds()
{
    return opUnhandled();
}

bool MathVM::fnAtSecondsLerp()
{
    return opUnhandled();
}

bool MathVM::fnFilterLp()
{
    return opUnhandled();
}

bool MathVM::fnFilterHp()
{
    return opUnhandled();
}

bool MathVM::fnFilterBs()
{
    return opUnhandled();
}

bool MathVM::fnFilterBp()
{
    return opUnhandled();
}

bool MathVM::fnFilterGaussian()
{
    return opUnhandled();
}

bool MathVM::fnFilterAvg()
{
    return opUnhandled();
}

} // namespace lumo
