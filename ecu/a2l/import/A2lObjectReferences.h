#pragma once
// vellora::A2lObjectReferences: how one part of the A2L import follows a
// reference by name to a MEASUREMENT, CHARACTERISTIC or AXIS_PTS that
// another part imports (an axis's input quantity, a COM_AXIS or CURVE_AXIS
// reference, a group member). Each is the find-or-import of its kind: the
// object imported so far under that name, else the module's object of that
// name imported now; null when the module has none, its import failed or is
// under way (so a reference back to an object being imported ends there).
// wasRefused() tells the second case from the other two, so a reference to
// a declared object that was not imported is not reported as undeclared.
// The loader implements it over its importers; single-threaded.
#include <string_view>

namespace vellora {

class EcuObject;

class A2lObjectReferences
{
public:
    enum class Kind
    {
        Measurement,
        Characteristic,
        AxisPoints
    };

    virtual EcuObject* findMeasurement(std::string_view name) = 0;
    virtual EcuObject* findCharacteristic(std::string_view name) = 0;
    virtual EcuObject* findAxisPoints(std::string_view name) = 0;
    // Whether the module's object of that kind and name was imported and
    // ended without an object (refused, or removed when its axes failed).
    // False for a name the module does not declare, one not looked at yet
    // and one whose import is under way.
    virtual bool wasRefused(Kind kind, std::string_view name) const = 0;

protected:
    ~A2lObjectReferences() = default;
};

} // namespace vellora
