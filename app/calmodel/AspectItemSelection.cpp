#include "app/calmodel/AspectItemSelection.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/parsers/ParseError.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/transactions/Ecu.h"

#include <algorithm>

namespace korr {

namespace {

const std::vector<int>& noList()
{
    static const std::vector<int> empty;
    return empty;
}

int countOf(const vellora::Vdf& vdf, int kind)
{
    switch (kind) {
    case AspectItemSelection::kOptions:
        return vdf.optionCount();
    case AspectItemSelection::kTables:
        return vdf.tableCount();
    case AspectItemSelection::kMaps:
        return vdf.mapCount();
    default:
        return 0;
    }
}

vellora::Calibration* imageOf(vellora::Ecu& holder)
{
    vellora::ICalibration* image = holder.calibration();
    return image ? vellora::asCalibration(*image) : nullptr;
}

// Reading problems as texts; an error (not a warning) makes the file no
// valid aspect.
class TextReporter : public parsers::Reporter
{
public:
    explicit TextReporter(const std::function<void(const String&)>& report) : report_(report) {}
    void report(const parsers::ParseError& error) override
    {
        if (error.code != parsers::ErrorCode::None && std::uint32_t(error.code) < 4000)
            failed = true;
        if (report_)
            report_(String(parsers::locationText(error.location, error.message)));
    }
    bool failed = false;

private:
    const std::function<void(const String&)>& report_;
};

} // namespace

AspectItemSelection::AspectItemSelection(vellora::Ecu& holder, IAspectSelectionSettings* settings,
                                         std::function<void(const String&)> report, bool includeAll)
    : holder_(holder), settings_(settings), report_(std::move(report)), includeAll_(includeAll)
{
    fill();
}

AspectItemSelection::~AspectItemSelection() = default;

AspectItemSelection::Lists* AspectItemSelection::listsOf(int kind)
{
    return const_cast<Lists*>(std::as_const(*this).listsOf(kind));
}

const AspectItemSelection::Lists* AspectItemSelection::listsOf(int kind) const
{
    switch (kind) {
    case kOptions:
        return &options_;
    case kTables:
        return &tables_;
    case kMaps:
        return &maps_;
    default:
        return nullptr;
    }
}

vellora::MetaObject* AspectItemSelection::objectAt(int kind, int index) const
{
    vellora::Vdf* vdf = holder_.vdf();
    if (!vdf)
        return nullptr;
    switch (kind) {
    case kOptions:
        return vdf->optionAt(index);
    case kTables:
        return vdf->tableAt(index);
    case kMaps:
        return vdf->mapAt(index);
    default:
        return nullptr;
    }
}

void AspectItemSelection::fill()
{
    vellora::Vdf* vdf = holder_.vdf();
    vellora::Calibration* image = imageOf(holder_);
    vellora::CalibrationAspect* current = image ? image->aspect() : nullptr;
    for (int kind : {kOptions, kTables, kMaps}) {
        Lists& lists = *listsOf(kind);
        lists.available.clear();
        lists.chosen.clear();
        const int count = vdf ? countOf(*vdf, kind) : 0;
        for (int i = 0; i < count; ++i) {
            if (includeAll_) {
                lists.available.push_back(i);
            } else if (current) {
                if (vellora::MetaObject* object = objectAt(kind, i);
                    object && current->contains(*object))
                    lists.chosen.push_back(i);
            }
        }
    }
}

const std::vector<int>& AspectItemSelection::available(int kind) const
{
    const Lists* lists = listsOf(kind);
    return lists ? lists->available : noList();
}

const std::vector<int>& AspectItemSelection::chosen(int kind) const
{
    const Lists* lists = listsOf(kind);
    return lists ? lists->chosen : noList();
}

bool AspectItemSelection::isChosen(int kind, int index) const
{
    const std::vector<int>& list = chosen(kind);
    return std::find(list.begin(), list.end(), index) != list.end();
}

bool AspectItemSelection::move(std::vector<int>& from, std::vector<int>& to, int index)
{
    const auto found = std::find(from.begin(), from.end(), index);
    if (found == from.end())
        return false;
    from.erase(found);
    to.insert(std::upper_bound(to.begin(), to.end(), index), index);
    return true;
}

void AspectItemSelection::choose(int kind, const std::vector<int>& indexes)
{
    if (Lists* lists = listsOf(kind))
        for (int index : indexes)
            move(lists->available, lists->chosen, index);
    changed();
}

void AspectItemSelection::unchoose(int kind, const std::vector<int>& indexes)
{
    if (Lists* lists = listsOf(kind))
        for (int index : indexes)
            move(lists->chosen, lists->available, index);
    changed();
}

bool AspectItemSelection::loadAspect(const String& file)
{
    vellora::CalibrationAspect aspect;
    TextReporter reporter(report_);
    try {
        aspect.load(file, &reporter);
    } catch (const std::exception& e) {
        if (report_)
            report_(messageOf(e));
        return false;
    }
    if (reporter.failed)
        return false;
    fill();
    if (settings_)
        settings_->aspectLoaded(file);
    vellora::Vdf* vdf = holder_.vdf();
    if (!vdf)
        return true;
    for (const auto& [kind, entry] : aspect.objects()) {
        Lists* lists = listsOf(kind);
        if (!lists)
            continue;
        for (const auto& [name, item] : entry.names) {
            // An object the definition lacks is skipped.
            vellora::VdfItem* object = vdf->find(vellora::VdfObjectId(kind), name);
            if (!object || object->vdfIndex() < 0)
                continue;
            if (move(lists->available, lists->chosen, object->vdfIndex()))
                changed();
        }
    }
    return true;
}

std::unique_ptr<vellora::CalibrationAspect> AspectItemSelection::buildAspect() const
{
    vellora::Vdf* vdf = holder_.vdf();
    vellora::Calibration* image = imageOf(holder_);
    if (!vdf || !image)
        return nullptr;
    auto aspect = std::make_unique<vellora::CalibrationAspect>();
    for (int kind : {kOptions, kTables, kMaps})
        for (int index : chosen(kind))
            if (vellora::MetaObject* object = objectAt(kind, index))
                aspect->addObject(*object, *image);
    aspect->setIdentities({vdf->identity()});
    return aspect;
}

} // namespace korr
