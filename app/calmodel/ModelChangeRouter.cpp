/*
 * Decides which models hear of a calibration change by matching the changed addresses with the
 * ranges each model registered. add and remove just update the registrations and mark the index
 * unsorted; the next change rebuilds it through sortEntries, so a burst of registrations costs one
 * sort. Both signals then take the same path through modelsFor and differ in the model method they
 * call.
 */
#include "app/calmodel/ModelChangeRouter.h"

#include "app/calmodel/MetaObjectModel.h"
#include "ecu/objects/ICalibration.h"

#include <algorithm>

namespace korr {

namespace {

std::uint64_t keyOf(std::uint16_t extension, std::uint64_t address)
{
    // The extension fills the top 16 bits, so ranges of different extensions never overlap as long
    // as addresses stay below 2^48.
    return (std::uint64_t(extension) << 48) | address;
}

} // namespace

ModelChangeRouter::ModelChangeRouter(vellora::ICalibration& holder)
{
    connection_ = holder.calChanged.connect(this, &ModelChangeRouter::onChanged);
    volatileConnection_ = holder.volatileChanged.connect(this, &ModelChangeRouter::onVolatile);
}

ModelChangeRouter::~ModelChangeRouter()
{
    connection_.disconnect();
    volatileConnection_.disconnect();
}

void ModelChangeRouter::add(MetaObjectModel* model,
                            const std::vector<const vellora::DataRangeList*>& ranges,
                            bool everyChange)
{
    Registration& registration = models_[model];
    // A new number on each registration makes the model's earlier entries stale without searching
    // for them, even when a later model reuses the same pointer.
    registration.generation = ++generation_;
    registration.everyChange = everyChange;
    sorted_ = false;
    if (everyChange)
        return;
    for (const vellora::DataRangeList* list : ranges) {
        for (const vellora::DataRange& range : list->ranges()) {
            const std::uint64_t start = keyOf(range.extension, range.start);
            entries_.push_back({start, start + range.length, model, registration.generation});
            longest_ = std::max<std::uint64_t>(longest_, range.length);
        }
    }
    sorted_ = false;
}

void ModelChangeRouter::remove(MetaObjectModel* model)
{
    // The model's entries stay behind until the next sort, where their pointer serves as a lookup
    // key and is not dereferenced.
    if (models_.erase(model))
        sorted_ = false;
}

void ModelChangeRouter::sortEntries()
{
    // Entries of models that left, or of an earlier registration, go.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [this](const Entry& e) {
                                      const auto found = models_.find(e.model);
                                      return found == models_.end() ||
                                             found->second.generation != e.generation ||
                                             found->second.everyChange;
                                  }),
                   entries_.end());
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.start < b.start; });
    everyChange_.clear();
    for (const auto& [model, registration] : models_)
        if (registration.everyChange)
            everyChange_.push_back(model);
    // Recomputed from the surviving entries, because a long range that left would keep widening
    // every search.
    longest_ = 0;
    for (const Entry& e : entries_)
        longest_ = std::max(longest_, e.end - e.start);
    sorted_ = true;
}

std::vector<MetaObjectModel*>
ModelChangeRouter::modelsFor(const std::vector<vellora::ChangeDetail>& details)
{
    if (!sorted_)
        sortEntries();
    std::vector<MetaObjectModel*> found = everyChange_;
    for (const vellora::ChangeDetail& detail : details) {
        const std::uint64_t start = keyOf(detail.addressExtension, detail.address);
        // A size of 0 counts as one byte; otherwise an entry starting exactly at the changed
        // address would be missed.
        const std::uint64_t end = start + std::max<std::uint32_t>(detail.size, 1);
        // Entries that start before the change's end and reach past its start.
        const std::uint64_t from = start > longest_ ? start - longest_ : 0;
        // Entries are sorted by start alone, so the search steps back by the longest range to
        // catch those reaching into the change. With longest 16 and a change of 4 at 100, it scans
        // starts from 84 up to 103: an entry 90 to 106 matches, while 84 to 100 ends too early.
        auto it = std::lower_bound(entries_.begin(), entries_.end(), from,
                                   [](const Entry& e, std::uint64_t key) { return e.start < key; });
        for (; it != entries_.end() && it->start < end; ++it)
            if (it->end > start)
                found.push_back(it->model);
    }
    // A model can match by several ranges or details; sorting by pointer brings the repeats
    // together so that it is told once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void ModelChangeRouter::onChanged(const std::vector<vellora::ChangeDetail>& details)
{
    // Targets are collected under guarded pointers before the first call, since a handler may
    // destroy another model or change the registrations.
    std::vector<GuardedPtr<MetaObjectModel>> targets;
    for (MetaObjectModel* model : modelsFor(details))
        targets.emplace_back(model);
    for (const GuardedPtr<MetaObjectModel>& target : targets)
        if (MetaObjectModel* model = target.get())
            model->onCalibrationChanged(details);
}

void ModelChangeRouter::onVolatile(const std::vector<vellora::ChangeDetail>& details)
{
    std::vector<GuardedPtr<MetaObjectModel>> targets;
    for (MetaObjectModel* model : modelsFor(details))
        targets.emplace_back(model);
    for (const GuardedPtr<MetaObjectModel>& target : targets)
        if (MetaObjectModel* model = target.get())
            model->onVolatileChanged(details);
}

} // namespace korr
