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
#include <set>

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
    case CalAspectCreator::kOptions:
        return vdf.optionCount();
    case CalAspectCreator::kTables:
        return vdf.tableCount();
    case CalAspectCreator::kMaps:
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

CalAspectCreator::CalAspectCreator(vellora::Ecu& holder, IAspectSelectionSettings* settings,
                                   std::function<void(const String&)> report, bool includeAll,
                                   CommandHistory* history)
    : holder_(holder), settings_(settings), report_(std::move(report)), includeAll_(includeAll),
      history_(history)
{
    reset();
}

CalAspectCreator::~CalAspectCreator() = default;

CalAspectCreator::Lists* CalAspectCreator::listsOf(int kind)
{
    return const_cast<Lists*>(std::as_const(*this).listsOf(kind));
}

const CalAspectCreator::Lists* CalAspectCreator::listsOf(int kind) const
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

vellora::MetaObject* CalAspectCreator::objectAt(int kind, int index) const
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

void CalAspectCreator::reset()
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

const std::vector<int>& CalAspectCreator::available(int kind) const
{
    const Lists* lists = listsOf(kind);
    return lists ? lists->available : noList();
}

const std::vector<int>& CalAspectCreator::chosen(int kind) const
{
    const Lists* lists = listsOf(kind);
    return lists ? lists->chosen : noList();
}

bool CalAspectCreator::isIncluded(int kind, int index) const
{
    const std::vector<int>& list = chosen(kind);
    return std::find(list.begin(), list.end(), index) != list.end();
}

bool CalAspectCreator::move(std::vector<int>& from, std::vector<int>& to, int index)
{
    const auto found = std::find(from.begin(), from.end(), index);
    if (found == from.end())
        return false;
    from.erase(found);
    to.insert(std::upper_bound(to.begin(), to.end(), index), index);
    return true;
}

void CalAspectCreator::include(int kind, const std::vector<int>& indexes)
{
    if (Lists* lists = listsOf(kind))
        for (int index : indexes)
            move(lists->available, lists->chosen, index);
    listsChanged();
}

void CalAspectCreator::exclude(int kind, const std::vector<int>& indexes)
{
    if (Lists* lists = listsOf(kind))
        for (int index : indexes)
            move(lists->chosen, lists->available, index);
    listsChanged();
}

void CalAspectCreator::execute(std::unique_ptr<Command> command)
{
    if (!command)
        return;
    command->redo();
    if (history_)
        history_->add(std::move(command));
}

void CalAspectCreator::addObject(vellora::MetaObject& object)
{
    auto* item = dynamic_cast<vellora::VdfItem*>(&object);
    if (!item || item->vdfIndex() < 0)
        return;
    const int kind = int(item->objectId());
    if (!isSupportedKind(kind) || objectAt(kind, item->vdfIndex()) != item)
        return;
    auto command = std::make_unique<MoveCommand<1>>(*this, kind, std::vector<int>{item->vdfIndex()});
    if (!command->isEmpty())
        execute(std::move(command));
}

std::vector<vellora::MetaObject*>
CalAspectCreator::collectWithDependencies(const std::vector<vellora::MetaObject*>& objects,
                                          std::vector<vellora::MetaObject*>& scaling)
{
    const auto isUserScalar = [](vellora::MetaObject* object) {
        auto* item = dynamic_cast<vellora::VdfItem*>(object);
        return item && item->objectId() == vellora::VdfObjectId::UserScalar;
    };
    const auto isAspectKind = [](vellora::MetaObject* object) {
        auto* item = dynamic_cast<vellora::VdfItem*>(object);
        return item && isSupportedKind(int(item->objectId()));
    };
    std::vector<vellora::MetaObject*> collected;
    std::set<vellora::MetaObject*> seen;
    std::set<vellora::MetaObject*> seenScaling;
    std::set<vellora::MetaObject*> walkedScalars;
    // Each object is walked once, whatever points to it: the dependencies
    // of a definition may form a cycle.
    std::vector<vellora::MetaObject*> pending;
    for (vellora::MetaObject* object : objects)
        if (object && !isUserScalar(object) && seen.insert(object).second) {
            collected.push_back(object);
            pending.push_back(object);
        }
    std::vector<vellora::MetaObject*> scalars;
    const auto walk = [](vellora::MetaObject* object, const auto& each) {
        for (int i = 0; i < object->dependencyCount(); ++i)
            if (vellora::MetaObject* dependency = object->getDependency(i))
                each(dependency);
    };
    while (!pending.empty()) {
        vellora::MetaObject* object = pending.back();
        pending.pop_back();
        walk(object, [&](vellora::MetaObject* dependency) {
            if (isUserScalar(dependency)) {
                if (walkedScalars.insert(dependency).second)
                    scalars.push_back(dependency);
            } else if (seen.insert(dependency).second) {
                collected.push_back(dependency);
                pending.push_back(dependency);
            }
        });
    }
    // What the user scalars depend on, walked through (user scalars skipped)
    // once each.
    std::set<vellora::MetaObject*> seenUnder;
    while (!scalars.empty()) {
        vellora::MetaObject* object = scalars.back();
        scalars.pop_back();
        walk(object, [&](vellora::MetaObject* dependency) {
            if (isUserScalar(dependency)) {
                if (walkedScalars.insert(dependency).second)
                    scalars.push_back(dependency);
                return;
            }
            if (!seenUnder.insert(dependency).second)
                return;
            if (isAspectKind(dependency) && seenScaling.insert(dependency).second)
                scaling.push_back(dependency);
            scalars.push_back(dependency);
        });
    }
    return collected;
}

bool CalAspectCreator::loadTemplate(const String& file)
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
    bool any = false;
    for (const auto& [kind, entry] : aspect.objects())
        any = any || !entry.names.empty();
    if (!any)
        return false;
    if (history_)
        history_->clear();
    reset();
    if (settings_)
        settings_->aspectLoaded(file);
    vellora::Vdf* vdf = holder_.vdf();
    if (vdf) {
        for (const auto& [kind, entry] : aspect.objects()) {
            Lists* lists = listsOf(kind);
            if (!lists)
                continue;
            for (const auto& [name, item] : entry.names) {
                // An object the definition lacks is skipped.
                vellora::VdfItem* object =
                    vdf->find(vellora::VdfObjectId(kind), name, vellora::Vdf::kIgnoreCase | vellora::Vdf::kOldNames);
                if (!object || object->vdfIndex() < 0)
                    continue;
                move(lists->available, lists->chosen, object->vdfIndex());
            }
        }
    }
    listsChanged();
    return true;
}

std::unique_ptr<vellora::CalibrationAspect> CalAspectCreator::buildAspect() const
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
    aspect->setLayout(image->layout());
    return aspect;
}

// ---- Move commands ----

template <int Include>
CalAspectCreator::MoveCommand<Include>::MoveCommand(CalAspectCreator& creator, int kind,
                                                    const std::vector<int>& indexes)
    : creator_(creator), kind_(kind)
{
    for (int index : indexes)
        if (creator.isIncluded(kind, index) != bool(Include) &&
            std::find(indexes_.begin(), indexes_.end(), index) == indexes_.end()) {
            const std::vector<int>& from = Include ? creator.available(kind) : creator.chosen(kind);
            if (std::find(from.begin(), from.end(), index) != from.end())
                indexes_.push_back(index);
        }
}

template <int Include>
void CalAspectCreator::MoveCommand<Include>::move(bool forward)
{
    if (forward == bool(Include))
        creator_.include(kind_, indexes_);
    else
        creator_.exclude(kind_, indexes_);
    creator_.kindChanged(kind_);
}

template <int Include>
void CalAspectCreator::MoveCommand<Include>::redo()
{
    move(true);
}

template <int Include>
void CalAspectCreator::MoveCommand<Include>::undo()
{
    move(false);
}

template <int Include>
String CalAspectCreator::MoveCommand<Include>::description() const
{
    if (indexes_.size() == 1) {
        vellora::MetaObject* object = creator_.objectAt(kind_, indexes_.front());
        const String name = object ? object->name() : String();
        return translate(String(Include ? "Added " : "Removed ")) + name;
    }
    return translate(String(Include ? "Added Multiple Items" : "Remove Multiple Items"));
}

template <int Include>
CalAspectCreator::MoveAllCommand<Include>::MoveAllCommand(CalAspectCreator& creator, int kind)
    : MoveCommand<Include>(creator, kind,
                           Include ? creator.available(kind) : creator.chosen(kind),
                           typename MoveCommand<Include>::All{})
{}

template class CalAspectCreator::MoveCommand<0>;
template class CalAspectCreator::MoveCommand<1>;
template class CalAspectCreator::MoveAllCommand<0>;
template class CalAspectCreator::MoveAllCommand<1>;

} // namespace korr
