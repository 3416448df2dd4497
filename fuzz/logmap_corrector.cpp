// Feeds the log-map corrector cells as a calibration file may hold them:
// any values, weights and targets, NaN and infinities among them. The first
// byte gives the map's shape (columns 1 + bits 0-2, rows 1 + bits 3-5); the
// second the settings (interpolate missing, error as percent, adjust by
// percent, selected only, reset applied sites: bits 0-4); then the
// multiplier and the weight limit as doubles; then per site a value and a
// weight as floats and a target as a double, as far as the input goes.
// Every figure, the preview and the apply run. Nothing may crash, and the
// time is bounded by the shape.
#include "app/calmodel/CorrectionSettings.h"
#include "app/calmodel/LogMapCorrector.h"
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/ModelKindRegistry.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/LogMap.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class Reader
{
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <class T>
    bool next(T& out)
    {
        if (size_ - at_ < sizeof(T))
            return false;
        std::memcpy(&out, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

constexpr std::uint32_t kBase = 0x100;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    Reader in(data, size);
    std::uint8_t shape = 0, flags = 0;
    in.next(shape);
    in.next(flags);
    const int columns = 1 + (shape & 0x7);
    const int rows = 1 + ((shape >> 3) & 0x7);

    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x1000, &vdf};
    vellora::Ecu ecu{nullptr};
    korr::calmodel_test::TestSession session;
    korr::ModelCreatorHook::Scope creator{korr::makeMetaObjectModel};
    vdf.attachCalibration(&cal);
    ecu.setDefinition(&vdf);
    ecu.setCalibration(&cal);
    session.holder = &ecu;
    auto manager = std::make_unique<korr::ModelManager>(session);
    session.manager = manager.get();
    vellora::Map* base = vdf.createMap();
    base->setName("fuel");
    base->setDataType(11);
    base->setAddress(kBase, 1);
    base->axisObject(0).setCount(columns);
    base->axisObject(1).setCount(rows);
    cal.poke(kBase, std::vector<std::uint8_t>(std::size_t(columns * rows), 100));
    vellora::LogMap* logMap = vdf.createLogMap();
    logMap->setName("lambda");
    logMap->setBaseMap(base);

    korr::CorrectionSettings settings;
    settings.interpolateMissing = (flags & 0x01) != 0;
    settings.errorAsPercent = (flags & 0x02) != 0;
    settings.adjustByPercent = (flags & 0x04) != 0;
    settings.selectedOnly = (flags & 0x08) != 0;
    settings.resetAppliedSites = (flags & 0x10) != 0;
    in.next(settings.multiplier);
    in.next(settings.weightLimit);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            float value = 0.0f, weight = 0.0f;
            double target = 1.0;
            if (in.next(value) && in.next(weight))
                cal.setLogMapCell(*logMap, c, r, value, weight, 1);
            in.next(target);
            cal.setLogMapTarget(*logMap, c, r, vellora::Var::ofDouble(target));
        }

    {
        korr::LogMapCorrector corrector(settings, manager->modelFor(logMap));
        korr::SiteSelection selection;
        selection.resize(std::uint32_t(columns), std::uint32_t(rows));
        selection.add(korr::ModelIndex(0, 0));
        selection.setSoftRange(1.5);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                (void)corrector.targetError(1.0, r, c);
                (void)corrector.scaledError(1.0, r, c);
                (void)corrector.correction(0.5, r, c);
                (void)corrector.correctedValue(r, c, &selection);
            }
        (void)corrector.compute(&selection);
        corrector.preview(selection);
        corrector.apply(selection);
        korr::LogMapCorrectionStats stats(manager->modelFor(logMap));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                (void)stats.targetError(r, c);
                (void)stats.correctionPercent(r, c);
                (void)stats.correctionAbsolute(r, c);
            }
    }
    session.manager = nullptr;
    manager.reset();
    return 0;
}
