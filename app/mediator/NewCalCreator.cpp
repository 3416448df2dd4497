/*
 * Builds one off-line calibration on a definition the host loads and puts its starting values in
 * it. finish() is the path through the class: it gets the calibration from newCalibration(), then
 * runs setDefaultValues() and fillRegions() between a retain and a release. The calibration stays
 * in calibration_, so later calls work on the same object.
 */
#include "app/mediator/NewCalCreator.h"

#include "core/foundation/base/Exception.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/memory/EcuDataRef.h"
#include "ecu/transactions/EcuCalXfer.h"

#include <algorithm>
#include <array>

namespace txcore {

std::shared_ptr<vellora::Calibration>
NewCalCreator::newCalibration(const std::optional<vellora::InstalledEcu>& selected)
{
    // Once a calibration exists the selection is ignored: picking installation B after one was
    // made from A still returns A's.
    if (calibration_ || !selected)
        return calibration_;
    std::shared_ptr<vellora::Vdf> definition = host_.openVdf(*selected);
    if (!definition)
        return nullptr;
    auto calibration = std::make_shared<vellora::Calibration>(definition);
    definition->attachCalibration(calibration.get());
    // Stored only after the host call and the attach have succeeded, so an exception in either
    // leaves calibration_ empty and the next call starts afresh.
    calibration_ = std::move(calibration);
    return calibration_;
}

NewCalCreator::Result NewCalCreator::finish(const std::optional<vellora::InstalledEcu>& selected,
                                            const NewCalOptions& options)
{
    Result result;
    std::shared_ptr<vellora::Calibration> calibration;
    try {
        calibration = newCalibration(selected);
    } catch (const korr::Exception& e) {
        result.outcome = Outcome::Failed;
        result.error = e.message();
        return result;
    }
    // Outcome is still NothingSelected here; a host that returns a null definition ends the same
    // way.
    if (!calibration)
        return result;
    // One change set for the whole initialisation.
    calibration->retain();
    if (options.defaultValues)
        setDefaultValues(*calibration);
    // Runs after the defaults, so with both options on, 0xFF replaces any default value stored
    // inside a present region.
    if (options.erasedFill)
        fillRegions(*calibration);
    calibration->release();
    result.outcome = Outcome::Created;
    return result;
}

bool NewCalCreator::fillRegions(vellora::ICalibration& calibration)
{
    const vellora::Vdf* definition = calibration.vdf();
    if (!definition)
        return false;
    std::array<std::uint8_t, kFillChunk> erased;
    erased.fill(kErasedByte);
    for (int i = 0; i < definition->regionCount(); ++i) {
        const vellora::Region* region = definition->regionAt(i);
        if (!region || !region->isPresent())
            continue;
        // In 64 bits: a region that reaches the top of the address space
        // must not wrap round to its start.
        const std::uint64_t end = std::uint64_t(region->start()) + region->size();
        // A region of 2500 bytes takes writes of 1024, 1024 and 452 bytes; one of size zero takes
        // none.
        for (std::uint64_t at = region->start(); at < end; at += kFillChunk) {
            vellora::EcuDataRef ref;
            ref.address = std::uint32_t(at);
            ref.size = std::uint32_t(std::min<std::uint64_t>(kFillChunk, end - at));
            ref.page = region->addressExtension();
            calibration.writeBytes(ref, erased.data(), vellora::ICalibration::kKeepStates, 0);
        }
    }
    return true;
}

void NewCalCreator::setDefaultValues(vellora::Calibration& calibration)
{
    vellora::EcuClearCal::resetToDefaults(calibration);
}

} // namespace txcore
