#pragma once
// Moving the destination's user scalars onto the source of a comparison, so
// that both sides display and compare through the same user scaling.
//
// The destination's objects are walked by kind (maps, tables, options,
// parameters), each kind in definition order. For every object that carries
// a user scalar, the first source object of the same kind that the name
// matcher accepts loses the user scalar it carries (removed from the source
// definition) and takes a copy of the destination's, added to the source
// definition; objects that carry one user scalar take one copy of it. The copy's parent and option references name objects of the
// destination's definition; they are looked up by name in the source's (a
// name it lacks refers to nothing).
//
// Only a definition that is the source's own alone is ever changed: one
// that another calibration uses would change that calibration's scaling
// too, and one the destination shares would lose the very user scalar being
// copied. A source on such a definition keeps its own scaling.
//
// Main thread only.

namespace vellora {
class ICalibration;
}

namespace txcore {

// Whether the source's definition is the source's alone: it is not the
// destination's, and it is attached to the source (a copy made for it, as
// a calibration file loaded for a comparison has).
bool ownsDefinitionAlone(const vellora::ICalibration& source,
                         const vellora::ICalibration& destination);

// The transfer; how many source objects took a user scalar (0, changing
// nothing, when the source's definition is not its own alone).
int transferUserScalars(vellora::ICalibration& destination, vellora::ICalibration& source);

} // namespace txcore
