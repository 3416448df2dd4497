#include "ecu/calibration/CalibrationConverter.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/SiteConverters.h"
#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Security.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/SecurityChar.h"

namespace vellora {

void CalibrationConverter::convert(ICalibration& newCalibration, ICalibration& oldCalibration)
{
    VdfNameMatcher matcher;
    Calibration* newFile = asCalibration(newCalibration);
    const Calibration* oldFile = asCalibration(oldCalibration);
    if (newFile && oldFile) {
        newFile->setNotes(oldFile->notes());
        for (const korr::String& key : oldFile->settingKeys())
            newFile->setValueForKey(key, oldFile->valueForKey(key));
    }

    Vdf* newVdf = newCalibration.vdf();
    const Vdf* oldVdf = oldCalibration.vdf();
    if (newVdf && oldVdf && newVdf->security().isSecurable() && !oldVdf->security().isSecurable()) {
        message.emit(korr::String(korr::translate("Set security to 0xFF")));
        const std::uint8_t locked = 0xFF;
        for (int i = Security::kCharCount - 1; i >= 0; --i) {
            const SecurityChar* record = newVdf->security().charAt(i);
            if (!record)
                continue;
            EcuDataRef ref = record->address(-1, &newCalibration);
            // A record without memory has nothing to write.
            if (!ref.hasAddress())
                continue;
            ref.size = 1;
            newCalibration.writeBytes(ref, &locked, 31, 1);
        }
        for (int i = newVdf->optionCount() - 1; i >= 0; --i) {
            Option* option = newVdf->optionAt(i);
            if (option && foldedName(option->name().mid(0, 6)) == L"korrec") {
                pairedPrimary.add(option);
                unpairedPrimary.remove(option);
            }
        }
    }
    convertPass(newCalibration, oldCalibration, matcher);
}

void CalibrationConverter::convertPass(ICalibration& newCalibration, ICalibration& oldCalibration,
                                       VdfItemMatcher& matcher)
{
    BinaryCompatibleVdfItemMatcher binary(matcher);
    VdfItemMatcher& used = rawOnly ? static_cast<VdfItemMatcher&>(binary) : matcher;
    Context context(*this, newCalibration, oldCalibration, used);
    context.actionOption = false;
    context.checkAliases = true;
    ConversionRequest request;
    request.rawOnly = rawOnly || context.identitiesMatch;
    request.context = &context;
    process(context, [&request](Context&, MetaObject*, MetaObject*) { convertPair(request); });
    if (Calibration* file = asCalibration(newCalibration))
        file->updateChecksums();
}

} // namespace vellora
