#pragma once
// The relation between two units: value x in the first is m·x + c in the
// second. The unit graph composes the conversions along the path between
// two units.
#include <cmath>

namespace korr {
class Archive;
}

namespace korr::units {

struct LinearConversion
{
    double m = 1.0; // scale
    double c = 0.0; // offset

    // m exactly 1 and c exactly 0; a NaN in either is not the identity.
    bool isIdentity() const { return m == 1.0 && c == 0.0; }
    // The value unchanged for the identity, else m·x + c.
    double apply(double x) const { return isIdentity() ? x : m * x + c; }
    // The conversion back. A zero scale counts as 1, so the inverse of a
    // conversion that loses its input is still finite.
    LinearConversion inverse() const;
    // Applies `first`, then this one.
    LinearConversion compose(const LinearConversion& first) const;
    // Converts back through `other`, then forward through this one.
    LinearConversion composeInverse(const LinearConversion& other) const
    {
        return compose(other.inverse());
    }

    // The attributes "m" and "c" of the element being archived.
    void serialize(Archive& archive);

    bool operator==(const LinearConversion&) const = default;
};

// The scaling (m, b) applied after (ms, bs): (m·ms, m·bs + b).
inline LinearConversion composeScaling(const LinearConversion& after, const LinearConversion& first)
{
    return after.compose(first);
}
// (m, b) gives (1/m, -b/m), a zero m taken as 1.
inline LinearConversion invertScaling(const LinearConversion& scaling)
{
    return scaling.inverse();
}

} // namespace korr::units
