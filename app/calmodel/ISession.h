#pragma once
// What a calibration object model needs of the session it belongs to: the
// ECU (the calibration holder every read and write goes through), the
// definition, the session's model manager, its unit preferences, its user
// objects and a mark that the window layout changed. The main frame's
// session implements it; tests use a fake.
namespace vellora {
class Ecu;
class Vdf;
} // namespace vellora

namespace korr::units {
class UnitPreferences;
} // namespace korr::units

namespace korr {

class ModelManager;

class ISession
{
public:
    virtual ~ISession() = default;

    // The session's ECU, or null when none is open.
    virtual vellora::Ecu* ecu() const = 0;
    // The definition of the session's calibration, or null.
    virtual vellora::Vdf* vdf() const = 0;
    // The session's model manager (never null while the session lives).
    virtual ModelManager* modelManager() const = 0;
    // The session's unit preferences (for unit texts of objects without a
    // definition), or null.
    virtual units::UnitPreferences* units() const = 0;
    // Tells the session that its window layout changed and wants saving.
    virtual void markLayoutChanged() = 0;
};

} // namespace korr
