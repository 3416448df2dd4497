#pragma once
// RationalFunction: value(x) = (a x + b) / (c x + d) in Var arithmetic, the
// scaling of a sensor or an output. Its text is "a * x + b" for a linear
// function, else "(a * x + b) / (c * x + d)", each coefficient in the Var's
// display text. Plain value type; any thread.
#include "ecu/values/Var.h"

namespace vellora {

class RationalFunction
{
public:
    // The identity: a = 1.0, b = 0.0, c = 0.0, d = 1.0 (doubles).
    RationalFunction();
    RationalFunction(Var a, Var b, Var c, Var d) : a_(a), b_(b), c_(c), d_(d) {}

    const Var& a() const { return a_; }
    const Var& b() const { return b_; }
    const Var& c() const { return c_; }
    const Var& d() const { return d_; }

    // A denominator equal to 0 gives the double +infinity; one equal to 1
    // gives the numerator without a division.
    Var evaluate(const Var& x) const;
    // The inverse in doubles: x of a value y; NaN where the function has no
    // inverse there.
    double inverse(double y) const;
    // All four coefficients equal those of the identity.
    bool isIdentity() const;
    // c is 0 and d is 1.
    bool isLinear() const;
    // The function of `inner` followed by this one: this(inner(x)).
    RationalFunction compose(const RationalFunction& inner) const;
    // The same function with a signed integer type in each coefficient
    // (floating coefficients are left alone).
    RationalFunction signedTyped() const;
    // The function as text (above).
    korr::String text() const;

private:
    Var a_, b_, c_, d_;
};

// The text of the linear term m x + c: "m * x + c", or "m * x - |c|" for a
// negative offset (the offset negated in its own type).
korr::String linearTermText(const Var& m, const Var& c);

} // namespace vellora
