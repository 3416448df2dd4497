#pragma once
// korr::ModelChangeRouter: hands a calibration holder's change lists to the
// object models whose memory they touch. A session may hold a model for
// every object of a large definition; one connection per model would make
// every write call them all. The router keeps one connection to each of the
// holder's calibration-change and volatile-change signals and an index of the models' address
// ranges sorted by start, and calls only the models a change overlaps, plus
// those that want every change (objects without memory of their own, or
// with axes whose length can change).
//
// It hangs off the holder as an attachment (ICalibration::attachment), so
// it lives as long as the holder. Models register and unregister
// themselves; a model that goes away during a delivery is skipped. Main
// thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/memory/ChangeDetail.h"
#include "ecu/objects/DataRangeList.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vellora {
class ICalibration;
} // namespace vellora

namespace korr {

class MetaObjectModel;

class ModelChangeRouter : public GuardedObject
{
public:
    explicit ModelChangeRouter(vellora::ICalibration& holder);
    ~ModelChangeRouter() override;
    ModelChangeRouter(const ModelChangeRouter&) = delete;
    ModelChangeRouter& operator=(const ModelChangeRouter&) = delete;

    // Replaces what the model was registered with: the ranges it follows,
    // or every change.
    void add(MetaObjectModel* model, const std::vector<const vellora::DataRangeList*>& ranges,
             bool everyChange);
    void remove(MetaObjectModel* model);

    // The models a change list reaches (each once), for the tests.
    std::vector<MetaObjectModel*> modelsFor(const std::vector<vellora::ChangeDetail>& details);

private:
    struct Entry
    {
        std::uint64_t start;
        std::uint64_t end;
        MetaObjectModel* model;
        std::uint32_t generation;
    };
    struct Registration
    {
        std::uint32_t generation = 0;
        bool everyChange = false;
    };

    void onChanged(const std::vector<vellora::ChangeDetail>& details);
    void onVolatile(const std::vector<vellora::ChangeDetail>& details);
    void sortEntries();

    std::vector<Entry> entries_;
    bool sorted_ = true;
    std::uint64_t longest_ = 0;
    std::unordered_map<MetaObjectModel*, Registration> models_;
    // The models that want every change, as of the last sort.
    std::vector<MetaObjectModel*> everyChange_;
    std::uint32_t generation_ = 0;
    SignalConnectionTemporary connection_;
    SignalConnectionTemporary volatileConnection_;
};

} // namespace korr
