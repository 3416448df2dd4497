/*
 * Keeps the language's named constants in one list that the first caller builds and that lookup
 * and append then share. The reals are given as bit patterns, so no decimal conversion can change
 * their last digit.
 */
#include "analysis/math/MathConstants.h"

namespace lumo {

namespace {

MathConstant realConstant(const char* name, std::uint64_t bits)
{
    return {name, {MathValueKind::Real, bits}, korr::String()};
}

} // namespace

const std::vector<MathConstant>& mathConstants()
{
    // The bits are those of the nearest doubles to pi, the golden ratio and e.
    static const std::vector<MathConstant> constants{
        realConstant("PI", 0x400921FB54442D18ull),
        realConstant("PHI", 0x3FF9E3779B97F4A8ull),
        realConstant("E", 0x4005BF0A8B145769ull),
        {"true", MathValue::ofInt(1), korr::String()},
        {"false", MathValue::ofInt(0), korr::String()},
    };
    return constants;
}

const MathConstant* findMathConstant(const korr::String& name)
{
    // A match is returned as a pointer into the shared list, which is never changed after it is
    // built, so callers may keep it.
    for (const MathConstant& constant : mathConstants())
        if (constant.name == name)
            return &constant;
    return nullptr;
}

void appendMathConstants(std::vector<MathConstant>& list)
{
    const std::vector<MathConstant>& constants = mathConstants();
    list.reserve(list.size() + constants.size());
    list.insert(list.end(), constants.begin(), constants.end());
}

} // namespace lumo
