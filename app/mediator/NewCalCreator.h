#pragma once
// txcore::NewCalCreator: what the new-calibration wizard does without its
// windows. It makes an off-line calibration on the definition of the
// installed ECU the user picked, keeps it until the mediator takes it, and on
// Finish initialises it: every value object to its default value when asked,
// then, when asked, every region of the definition filled with the erased
// byte 0xFF. With neither, every item keeps the raw value zero.
//
// The main frame's part (the definition of an installation, the identity of
// the calibration it holds) comes through INewCalHost, which the main frame
// implements and tests fake. Main thread only, like the calibration.
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/install/EcuInstallHandler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace vellora {
class Calibration;
class ICalibration;
class Vdf;
} // namespace vellora

namespace txcore {

class INewCalHost
{
public:
    virtual ~INewCalHost() = default;
    // The identity of the definition of the calibration the main frame
    // holds; none when it holds none or it has no definition.
    virtual std::optional<vellora::EcuIdentity> currentIdentity() const = 0;
    // The definition of an installation, loaded. korr::Exception with the
    // installation's error when it cannot be loaded (never null then).
    virtual std::shared_ptr<vellora::Vdf> openVdf(const vellora::InstalledEcu& installed) = 0;
};

struct NewCalOptions
{
    // "Initialize with default values"
    bool defaultValues = true;
    // "Initialize with 0xFF (typical erased Flash / EEPROM value)"
    bool erasedFill = false;
};

class NewCalCreator
{
public:
    // The largest raw write of the region fill.
    static constexpr std::size_t kFillChunk = 1024;
    static constexpr std::uint8_t kErasedByte = 0xFF;

    explicit NewCalCreator(INewCalHost& host) : host_(host) {}

    INewCalHost& host() const { return host_; }

    // The calibration, made on the first call from the selected
    // installation (its definition through the host, which may throw), then
    // the same one. Without a selection nothing is made and none returned.
    std::shared_ptr<vellora::Calibration>
    newCalibration(const std::optional<vellora::InstalledEcu>& selected);
    // The calibration made so far, or none.
    const std::shared_ptr<vellora::Calibration>& calibration() const { return calibration_; }

    enum class Outcome
    {
        Created,         // made and initialised: the wizard ends
        NothingSelected, // nothing made: the wizard stays open
        Failed,          // the definition did not load: `error` is shown
    };
    struct Result
    {
        Outcome outcome = Outcome::NothingSelected;
        korr::String error;
    };
    // Finish: newCalibration, then the initialisation the options ask for.
    // The host's exception becomes Failed with its text; nothing is kept
    // then, so a later Finish tries again.
    Result finish(const std::optional<vellora::InstalledEcu>& selected,
                  const NewCalOptions& options);

    // Every present region of the calibration's definition, in index order,
    // overwritten with 0xFF by raw writes of at most kFillChunk bytes from
    // its start upwards. Regions the definition does not hold are passed
    // over. False without a definition.
    static bool fillRegions(vellora::ICalibration& calibration);
    // Every value object of the calibration's definition set to its default
    // value (objects without one keep theirs).
    static void setDefaultValues(vellora::Calibration& calibration);

private:
    INewCalHost& host_;
    std::shared_ptr<vellora::Calibration> calibration_;
};

} // namespace txcore
