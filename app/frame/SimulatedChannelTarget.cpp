/*
 * Writes scaled or raw values into channels of a running simulation. Both write methods end in one
 * helper, which turns the object into a channel reference and holds the number there; scaled
 * values pass through the object's own scaling first. The simulation is looked up again on each
 * call and is not cached.
 */
#include "app/frame/SimulatedChannelTarget.h"

#include "app/simulator/EcuSimulation.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"

#include <cmath>
#include <optional>

namespace txcore {

EcuSimulationChannelTarget::EcuSimulationChannelTarget(Finder finder) : finder_(std::move(finder))
{}

EcuSimulation* EcuSimulationChannelTarget::simulation() const
{
    // A finder's answer is final: its null does not fall back to the serial instance.
    if (finder_)
        return finder_();
    return EcuSimulation::existingInstance(EcuSimulation::Mode::Serial);
}

bool EcuSimulationChannelTarget::isSimulating()
{
    EcuSimulation* sim = simulation();
    return sim && sim->isRunning();
}

namespace {

// The raw number written into the channel: integer channels take the
// nearest whole number.
korr::TypedNumber rawNumber(const SimChannelRef& ref, double raw)
{
    const std::uint32_t code = std::uint32_t(ref.typeCode) & 0xFF;
    const bool floating = (code & korr::TypedNumber::kFloating) != 0;
    return korr::TypedNumber::fromDouble(floating || code == 0 ? raw : std::round(raw));
}

void write(EcuSimulation* sim, vellora::MetaObject& object, double raw)
{
    // Tested here too, since scaling can turn a finite value into one that is not.
    if (!sim || !std::isfinite(raw))
        return;
    const SimChannelRef ref = SimChannelRef::fromObject(object.asEcuObject());
    if (!ref.isPresent())
        return;
    if (ref.typeCode == 0) {
        // No type: the bits as a whole number, never below 0.
        if (raw < 0)
            raw = 0;
        // This is 2^64 - 2048, the largest double below 2^64; converting anything larger to uint64
        // would be undefined.
        if (raw > 18446744073709549568.0)
            raw = 18446744073709549568.0;
        sim->holdChannel(ref, std::uint64_t(std::round(raw)));
        return;
    }
    sim->holdChannelNumber(ref, rawNumber(ref, raw));
}

} // namespace

void EcuSimulationChannelTarget::writeScaled(vellora::MetaObject& object, double value)
{
    if (!std::isfinite(value))
        return;
    // An object that is not a ComType has its value written unscaled.
    double raw = value;
    if (auto* type = dynamic_cast<vellora::ComType*>(&object))
        raw = type->rawFromReal(vellora::Var::ofDouble(value)).toDouble();
    write(simulation(), object, raw);
}

void EcuSimulationChannelTarget::writeRaw(vellora::MetaObject& object, double raw)
{
    write(simulation(), object, raw);
}

std::shared_ptr<void> installSimulatedChannelTarget()
{
    struct Installed
    {
        // Declared before the scope, so it is destroyed after it and outlives its own
        // installation.
        EcuSimulationChannelTarget target;
        std::optional<SimulatedChannelTargetHook::Scope> scope;
    };
    auto installed = std::make_shared<Installed>();
    installed->scope.emplace(&installed->target);
    return installed;
}

} // namespace txcore
