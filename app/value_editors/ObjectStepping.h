#pragma once
// stepObject: the keyboard step of one calibration value in the object's own
// terms: an object with an enumeration moves by whole entries, any other by
// whole raw units (a bit is cleared or set); the result is written as a
// user change (write flag 2). Main thread only.
namespace vellora {
class ICalibration;
class MetaObject;
} // namespace vellora

namespace korr {

// Steps the object's (first) value by `count` (signed); null calibration:
// the one holding the object. False when nothing could be read or the write
// was refused; a step that changes nothing writes nothing and answers true.
bool stepObject(vellora::MetaObject& object, double count,
                vellora::ICalibration* calibration = nullptr);

} // namespace korr
