#include "ecu/values/RationalFunction.h"

#include <limits>

namespace vellora {

RationalFunction::RationalFunction()
    : a_(Var::ofDouble(1.0)), b_(Var::ofDouble(0.0)), c_(Var::ofDouble(0.0)), d_(Var::ofDouble(1.0))
{}

Var RationalFunction::evaluate(const Var& x) const
{
    const Var den = c_ * x + d_;
    if (den == Var::ofInt32(0))
        return Var::ofDouble(std::numeric_limits<double>::infinity());
    const Var num = a_ * x + b_;
    if (den == Var::ofInt32(1))
        return num;
    return num / den;
}

double RationalFunction::inverse(double y) const
{
    // y (c x + d) = a x + b  =>  x = (b - y d) / (y c - a)
    const double den = y * c_.toDouble() - a_.toDouble();
    if (den == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    return (b_.toDouble() - y * d_.toDouble()) / den;
}

bool RationalFunction::isIdentity() const
{
    return a_.isIdentical(Var::ofDouble(1.0)) && b_.isIdentical(Var::ofDouble(0.0)) &&
           c_.isIdentical(Var::ofDouble(0.0)) && d_.isIdentical(Var::ofDouble(1.0));
}

bool RationalFunction::isLinear() const
{
    return c_ == Var::ofInt32(0) && d_ == Var::ofInt32(1);
}

RationalFunction RationalFunction::compose(const RationalFunction& inner) const
{
    // (a (p x + q)/(r x + s) + b) / (c (p x + q)/(r x + s) + d)
    //   = ((a p + b r) x + (a q + b s)) / ((c p + d r) x + (c q + d s))
    const Var& p = inner.a_;
    const Var& q = inner.b_;
    const Var& r = inner.c_;
    const Var& s = inner.d_;
    return RationalFunction(a_ * p + b_ * r, a_ * q + b_ * s, c_ * p + d_ * r, c_ * q + d_ * s);
}

korr::String RationalFunction::text() const
{
    if (isLinear())
        return linearTermText(a_, b_);
    return korr::String("(") + linearTermText(a_, b_) + korr::String(") / (") +
           linearTermText(c_, d_) + korr::String(")");
}

korr::String linearTermText(const Var& m, const Var& c)
{
    const korr::String term = m.toString() + korr::String(" * x");
    if (c.toDouble() < 0.0)
        return term + korr::String(" - ") + (Var(0, c.type()) - c).toString();
    return term + korr::String(" + ") + c.toString();
}

RationalFunction RationalFunction::signedTyped() const
{
    return RationalFunction(a_.makeSigned(), b_.makeSigned(), c_.makeSigned(), d_.makeSigned());
}

} // namespace vellora
