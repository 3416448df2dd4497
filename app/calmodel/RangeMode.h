#pragma once
// How a calibration object's views place its values on their colour and
// scale range. The numbers are stored in layouts and settings.
//   Default   the user's default range mode, else the range record's own
//             default (which ends at Fixed)
//   Preferred like Fixed, but Auto when values lie outside the fixed range
//   None      the object's full range
//   Auto      scaled to fit the data
//   Fixed     the range the definition gives, else the full range
//   User      the user minimum and maximum
namespace korr {

enum class RangeMode : int
{
    Default = 0,
    Preferred = 1,
    None = 2,
    Auto = 3,
    Fixed = 4,
    User = 5,
};

// "Default", "Preferred", "None", "Auto", "Fixed", "User"; null outside 0..5.
inline const char* rangeModeName(RangeMode mode)
{
    static const char* const names[] = {"Default", "Preferred", "None", "Auto", "Fixed", "User"};
    const int n = static_cast<int>(mode);
    return n >= 0 && n < 6 ? names[n] : nullptr;
}

} // namespace korr
