#include "ecu/calibration/CalibrationProcessor.h"

#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationAspect.h"
#include "ecu/calibration/SiteConverters.h"
#include "ecu/calibration/VdfItemMatchers.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfAddressIndex.h"
#include "ecu/objects/DataStream.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/VdfItem.h"
#include "ecu/objects/VdfObjectId.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <type_traits>
#include <typeinfo>

namespace vellora {

namespace {

// The objects of one kind of a definition, in definition order.
template <class Count, class At>
std::vector<MetaObject*> objectsOf(Count count, At at)
{
    std::vector<MetaObject*> out;
    const int n = count();
    out.reserve(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        if (MetaObject* object = at(i))
            out.push_back(object);
    return out;
}

std::vector<MetaObject*> dataStreamOf(const Vdf& vdf)
{
    std::vector<MetaObject*> out;
    if (MetaObject* stream = vdf.dataStream())
        out.push_back(stream);
    return out;
}

// An aspect of the calibration that has at least one item, or null.
CalibrationAspect* aspectWithItems(ICalibration& calibration)
{
    const Calibration* file = asCalibration(calibration);
    CalibrationAspect* aspect = file ? file->aspect() : nullptr;
    if (!aspect)
        return nullptr;
    for (const auto& [kind, entry] : aspect->objects())
        if (!entry.names.empty() || !entry.alternativeNames.empty())
            return aspect;
    return nullptr;
}

// Switches a definition's user scalars and value-dependent names off for
// the life of the guard, and back to what they were.
class StableNamesAndValues
{
public:
    StableNamesAndValues(Vdf& vdf, bool suppressUserScalars)
        : vdf_(vdf), userScalars_(suppressUserScalars && vdf.userScalarsActive()),
          dynamicNames_(vdf.dynamicNamesEnabled())
    {
        if (userScalars_)
            vdf_.setUserScalarsActive(false);
        vdf_.setDynamicNamesEnabled(false);
    }
    ~StableNamesAndValues()
    {
        vdf_.setDynamicNamesEnabled(dynamicNames_);
        if (userScalars_)
            vdf_.setUserScalarsActive(true);
    }
    StableNamesAndValues(const StableNamesAndValues&) = delete;
    StableNamesAndValues& operator=(const StableNamesAndValues&) = delete;

private:
    Vdf& vdf_;
    bool userScalars_;
    bool dynamicNames_;
};

// The whole data ranges overlap and, for two bit objects, the masks share
// a bit; never with itself.
bool aliased(const EcuObject& a, const EcuObject& b, ICalibration* calibration)
{
    if (&a == &b || !a.overlaps(b))
        return false;
    if (a.isBit(calibration) && b.isBit(calibration))
        return a.sharesBitsWith(b);
    return true;
}

bool sameFields(const RawField& a, const RawField& b)
{
    return a.extractShuffle == b.extractShuffle && a.valueMask == b.valueMask &&
           a.signMask == b.signMask && a.leftShift == b.leftShift && a.rightShift == b.rightShift;
}

// Two ranges are read and compared in chunks of this size, so a large
// region or object (a definition may declare gigabytes) never needs buffers
// of its own size.
constexpr std::uint32_t kCompareChunk = 64 * 1024;

enum class Unreadable
{
    Differs,
    Equal
};

// Whether `size` bytes from `a` in `ca` equal those from `b` in `cb`. The
// bytes a read leaves out count as 0; a chunk that only one side can read
// differs, one that neither can read counts as `bothUnreadable` says.
bool sameData(const ICalibration& ca, EcuDataRef a, const ICalibration& cb, EcuDataRef b,
              std::uint32_t size, Unreadable bothUnreadable)
{
    thread_local std::vector<std::uint8_t> bytesA, bytesB;
    bytesA.resize(std::min(size, kCompareChunk));
    bytesB.resize(bytesA.size());
    const std::uint32_t startA = a.address, startB = b.address;
    for (std::uint32_t done = 0; done < size;) {
        const std::uint32_t n = std::min(size - done, kCompareChunk);
        // Past the end of the address space nothing can be read.
        const bool inA = std::uint64_t(startA) + done + n <= 0x100000000ull;
        const bool inB = std::uint64_t(startB) + done + n <= 0x100000000ull;
        a.address = inA ? startA + done : EcuDataRef::kNoAddress;
        b.address = inB ? startB + done : EcuDataRef::kNoAddress;
        a.size = b.size = n;
        std::fill_n(bytesA.data(), n, std::uint8_t(0));
        std::fill_n(bytesB.data(), n, std::uint8_t(0));
        const bool readA = inA && ca.readBytes(a, bytesA.data());
        const bool readB = inB && cb.readBytes(b, bytesB.data());
        if (readA != readB)
            return false;
        if (!readA && bothUnreadable == Unreadable::Differs)
            return false;
        if (std::memcmp(bytesA.data(), bytesB.data(), n) != 0)
            return false;
        done += n;
    }
    return true;
}

// Whether the two objects decode their bytes alike and hold equal bytes.
// Equal bytes under equal decoding are equal values, so the element walk
// is needed only when this answers false.
bool sameBytes(MetaObject& a, ICalibration& ca, MetaObject& b, ICalibration& cb)
{
    EcuObject* ea = a.asEcuObject();
    EcuObject* eb = b.asEcuObject();
    if (!ea || !eb || typeid(*ea) != typeid(*eb) || ea->rawType(&ca) != eb->rawType(&cb) ||
        ea->elementSize() != eb->elementSize() || ea->elementGap() != eb->elementGap() ||
        ea->endianMode() != eb->endianMode() || !sameFields(ea->rawField(), eb->rawField()))
        return false;
    const int sites = ea->siteCount(&ca);
    if (sites < 1 || sites != eb->siteCount(&cb))
        return false;
    const EcuDataRef wa = ea->wholeDataRef(&ca);
    const EcuDataRef wb = eb->wholeDataRef(&cb);
    if (!wa.hasAddress() || !wb.hasAddress() || wa.size == 0 || wa.size != wb.size)
        return false;
    // The elements lie at the same offsets in both ranges: the first at the
    // start, the last at the same place inside.
    const EcuDataRef fa = ea->address(0, &ca), fb = eb->address(0, &cb);
    const EcuDataRef la = ea->address(sites - 1, &ca), lb = eb->address(sites - 1, &cb);
    if (fa.address != wa.address || fb.address != wb.address || la.size != lb.size ||
        la.address - wa.address != lb.address - wb.address || la.end() > wa.end())
        return false;
    return sameData(ca, wa, cb, wb, wa.size, Unreadable::Differs);
}

korr::String kindName(MetaObject& object)
{
    const VdfItem* item = object.asVdfItem();
    return objectKindName(item ? std::int32_t(item->objectId())
                               : std::int32_t(VdfObjectId::Undefined));
}

} // namespace

// ---- Matchers ----

MetaObject* VdfItemMatcher::firstMatch(MetaObject* primary,
                                       const std::vector<MetaObject*>& candidates)
{
    for (MetaObject* candidate : candidates)
        if (matches(primary, candidate))
            return candidate;
    return nullptr;
}

bool VdfIndexMatcher::matches(MetaObject* primary, MetaObject* candidate)
{
    return primary && candidate && primary->vdfIndex() == candidate->vdfIndex();
}

MetaObject* VdfIndexMatcher::firstMatch(MetaObject* primary,
                                        const std::vector<MetaObject*>& candidates)
{
    // The candidates are a definition table, whose objects stand at their
    // own index: the one there is the only match. Anything else is scanned.
    const int index = primary ? primary->vdfIndex() : -1;
    if (index >= 0 && std::size_t(index) < candidates.size() &&
        matches(primary, candidates[std::size_t(index)]))
        return candidates[std::size_t(index)];
    return VdfItemMatcher::firstMatch(primary, candidates);
}

// ---- Lists ----

namespace {

MetaObject* const kRemoved = reinterpret_cast<MetaObject*>(alignof(MetaObject));

// The revisions of all lists come from one count.
std::uint64_t nextRevision()
{
    static std::uint64_t count = 0;
    return ++count;
}

} // namespace

std::size_t CalibrationProcessor::ObjectList::homeOf(const MetaObject* object) const
{
    return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(object)) >> 3) *
                           0x9E3779B97F4A7C15ull >>
                       32) &
           (slots_.size() - 1);
}

std::size_t CalibrationProcessor::ObjectList::slotOf(const MetaObject* object) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = homeOf(object);
    std::size_t firstRemoved = slots_.size();
    for (;; at = (at + 1) & mask) {
        MetaObject* slot = slots_[at];
        if (slot == object)
            return at;
        if (!slot)
            return firstRemoved < slots_.size() ? firstRemoved : at;
        if (slot == kRemoved && firstRemoved == slots_.size())
            firstRemoved = at;
    }
}

void CalibrationProcessor::ObjectList::reserve(std::size_t count)
{
    items_.reserve(count);
    if ((count + 1) * 2 > slots_.size())
        grow(count);
}

void CalibrationProcessor::ObjectList::grow(std::size_t count) const
{
    std::vector<MetaObject*> old = std::move(slots_);
    // A power of two, so the mask keeps the probe inside.
    std::size_t size = 16;
    while (size < (std::max(count, items_.size()) + 1) * 2)
        size *= 2;
    slots_.assign(size, nullptr);
    used_ = 0;
    for (MetaObject* object : old)
        if (object && object != kRemoved) {
            slots_[slotOf(object)] = object;
            ++used_;
        }
}

void CalibrationProcessor::ObjectList::flush() const
{
    if (pending_.empty())
        return;
    if ((used_ + pending_.size() + 1) * 2 > slots_.size())
        grow(used_ + pending_.size() + 1);
    for (MetaObject* object : pending_) {
        const std::size_t at = slotOf(object);
        if (!slots_[at])
            ++used_;
        slots_[at] = object;
    }
    pending_.clear();
}

bool CalibrationProcessor::ObjectList::contains(MetaObject* object) const
{
    if (!object)
        return hasNull_;
    if (object != kRemoved) {
        const auto at = reinterpret_cast<std::uintptr_t>(object);
        if (at < lowest_ || at > highest_)
            return false;
    }
    flush();
    if (object == kRemoved || slots_.empty())
        return object == kRemoved &&
               std::find(items_.begin(), items_.end(), object) != items_.end();
    return slots_[slotOf(object)] == object;
}

void CalibrationProcessor::ObjectList::add(MetaObject* object)
{
    if (!object || object == kRemoved) {
        // Never a real object's address; kept out of the table.
        bool& present = hasNull_;
        if (!object ? !present : !contains(object)) {
            if (!object)
                present = true;
            items_.push_back(object);
            revision_ = nextRevision();
        }
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    if (address < lowest_ || address > highest_) {
        // Outside the span of all added before: new.
        addNew(object);
        return;
    }
    flush();
    // At most half the slots in use, so probes stay short and end.
    if ((used_ + 1) * 2 > slots_.size())
        grow(items_.size() + 1);
    const std::size_t at = slotOf(object);
    if (slots_[at] == object)
        return;
    if (!slots_[at])
        ++used_;
    slots_[at] = object;
    items_.push_back(object);
    revision_ = nextRevision();
}

void CalibrationProcessor::ObjectList::addNew(MetaObject* object)
{
    if (!object || object == kRemoved) {
        add(object);
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    items_.push_back(object);
    pending_.push_back(object);
    lowest_ = std::min(lowest_, address);
    highest_ = std::max(highest_, address);
    revision_ = nextRevision();
}

void CalibrationProcessor::ObjectList::remove(MetaObject* object)
{
    if (!contains(object))
        return;
    if (!object)
        hasNull_ = false;
    else if (object != kRemoved)
        slots_[slotOf(object)] = kRemoved;
    std::erase(items_, object);
    revision_ = nextRevision();
}

void CalibrationProcessor::clearLists()
{
    pairedReference = {};
    unpairedReference = {};
    skippedReference = {};
    pairedPrimary = {};
    unpairedPrimary = {};
    skippedPrimary = {};
}

// ---- Context ----

CalibrationProcessor::Context::Context(CalibrationProcessor& owner, ICalibration& primaryCal,
                                       ICalibration& referenceCal, VdfItemMatcher& itemMatcher)
    : processor(&owner), primary(&primaryCal), reference(&referenceCal),
      primaryVdf(primaryCal.vdf()), referenceVdf(referenceCal.vdf()), matcher(&itemMatcher)
{
    identitiesMatch = primaryVdf && referenceVdf &&
                      EcuIdentity::matches(primaryVdf->identity(), referenceVdf->identity());
    primaryAspect = aspectWithItems(primaryCal);
    referenceAspect = aspectWithItems(referenceCal);
}

// ---- The walk ----

bool CalibrationProcessor::process(Context& context, const Action& action)
{
    Vdf* p = context.primaryVdf;
    Vdf* r = context.referenceVdf;
    if (!p || !r || !context.matcher)
        return false;

    StableNamesAndValues primaryStable(*p, context.suppressUserScalars);
    std::optional<StableNamesAndValues> referenceStable;
    if (r != p)
        referenceStable.emplace(*r, context.suppressUserScalars);

    // Room in the paired lists for every object of the run at once.
    auto count = [](int n) { return std::size_t(std::max(n, 0)); };
    pairedPrimary.reserve(pairedPrimary.size() + count(p->optionCount()) + count(p->tableCount()) +
                          count(p->mapCount()) + 1);
    pairedReference.reserve(pairedReference.size() + count(r->optionCount()) +
                            count(r->tableCount()) + count(r->mapCount()) + 1);
    processKind(
        context, objectsOf([p] { return p->optionCount(); }, [p](int i) { return p->optionAt(i); }),
        objectsOf([r] { return r->optionCount(); }, [r](int i) { return r->optionAt(i); }), action);
    processKind(
        context, objectsOf([p] { return p->tableCount(); }, [p](int i) { return p->tableAt(i); }),
        objectsOf([r] { return r->tableCount(); }, [r](int i) { return r->tableAt(i); }), action);
    processKind(
        context, objectsOf([p] { return p->mapCount(); }, [p](int i) { return p->mapAt(i); }),
        objectsOf([r] { return r->mapCount(); }, [r](int i) { return r->mapAt(i); }), action);
    processKind(context, dataStreamOf(*p), dataStreamOf(*r), action);
    return true;
}

bool CalibrationProcessor::skips(Context& context, MetaObject* primary, MetaObject* partner) const
{
    if (context.referenceAspect && !context.referenceAspect->contains(*partner))
        return true;
    if (context.primaryAspect && !context.primaryAspect->contains(*primary))
        return true;
    return skipFlagged && (partner->isIgnoredInCompareAndConvert(context.reference) ||
                           primary->isIgnoredInCompareAndConvert(context.primary));
}

namespace {

// The classes whose whole data reference is MetaObject's from
// EcuObject's element references and site counts.
template <class T>
constexpr bool kWholeRefRules =
    std::is_same_v<decltype(&T::address), EcuDataRef (EcuObject::*)(int, ICalibration*) const>&&
        std::is_same_v<decltype(&T::siteCount), int (EcuObject::*)(ICalibration*) const>&&
            std::is_same_v<decltype(&T::byteSize),
                           std::uint64_t (MetaObject::*)(ICalibration*) const>&&
                std::is_same_v<decltype(&T::elementGap), int (EcuObject::*)() const>;
static_assert(kWholeRefRules<Option> && kWholeRefRules<Table> && kWholeRefRules<Map>);

// MetaObject::wholeDataRef, asking the object for its first element once.
EcuDataRef wholeRefOf(const EcuObject& object)
{
    const std::type_info* type = &typeid(object);
    if (type != &typeid(Option) && type != &typeid(Table) && type != &typeid(Map))
        return object.wholeDataRef();
    EcuDataRef ref = object.address(-1);
    if (!ref.hasAddress())
        return ref;
    const int sites = object.siteCount();
    const std::uint64_t gap = std::uint64_t(object.elementGap());
    const std::uint64_t size =
        sites <= 0 ? 0 : std::uint64_t(sites) * (std::uint64_t(ref.size) + gap) - gap;
    ref.size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
    return ref;
}

} // namespace

// The memory ranges of the paired primaries of one walk's kind, by start,
// the aliasing candidates of the walk. Objects usually come in ascending
// address order and are appended; the first that does not ends the list's
// use, and the definition's own address index answers from then on.
class CalibrationProcessor::PairedRanges
{
public:
    struct Entry
    {
        std::uint64_t start;
        std::uint64_t end;
        EcuObject* object;
        std::size_t position; // in the walk's list, which is definition order
    };

    void add(MetaObject* object, std::size_t position)
    {
        EcuObject* ecuObject = object ? object->asEcuObject() : nullptr;
        if (usable_ && ecuObject)
            add(ecuObject, ecuObject->wholeDataRef(), position);
    }
    // `ref` is the object's whole data reference.
    void add(EcuObject* ecuObject, const EcuDataRef& ref, std::size_t position)
    {
        if (!usable_)
            return;
        if (!ref.hasAddress() || ref.size == 0)
            return;
        const std::uint64_t start = VdfAddressIndex::keyOf(ref.page, ref.address);
        if (!entries_.empty() && start < entries_.back().start) {
            usable_ = false;
            entries_.clear();
            maxEnd_.clear();
            return;
        }
        const std::uint64_t end = start + ref.size;
        entries_.push_back(Entry{start, end, ecuObject, position});
        maxEnd_.push_back(maxEnd_.empty() ? end : std::max(maxEnd_.back(), end));
    }
    bool usable() const { return usable_; }

    // The objects whose ranges overlap `ref`, as the address index finds
    // them, in definition order.
    void overlapping(const EcuDataRef& ref, std::vector<EcuObject*>& out) const
    {
        out.clear();
        thread_local std::vector<const Entry*> found;
        found.clear();
        if (!ref.hasAddress() || ref.size == 0 || entries_.empty())
            return;
        const std::uint64_t start = VdfAddressIndex::keyOf(ref.page, ref.address);
        const std::uint64_t end = start + ref.size;
        // The entries ascend: mostly all of them start before the end.
        auto last =
            entries_.back().start < end
                ? entries_.end()
                : std::lower_bound(entries_.begin(), entries_.end(), end,
                                   [](const Entry& e, std::uint64_t key) { return e.start < key; });
        for (std::size_t i = std::size_t(last - entries_.begin()); i-- > 0;) {
            if (maxEnd_[i] <= start)
                break;
            if (entries_[i].end > start)
                found.push_back(&entries_[i]);
        }
        if (found.size() > 1)
            std::sort(found.begin(), found.end(),
                      [](const Entry* a, const Entry* b) { return a->position < b->position; });
        for (const Entry* e : found)
            out.push_back(e->object);
    }

private:
    std::vector<Entry> entries_;
    // The largest end among the entries up to each one.
    std::vector<std::uint64_t> maxEnd_;
    bool usable_ = true;
};

void CalibrationProcessor::processKind(Context& context, const std::vector<MetaObject*>& primaries,
                                       const std::vector<MetaObject*>& references,
                                       const Action& action)
{
    // The counting ends with the pass, also when an action throws.
    struct Counting
    {
        korr::SignalConnectionTemporary connection;
        VdfItemMatcher* matcher;
        ~Counting()
        {
            connection.disconnect();
            matcher->prepare(nullptr);
        }
    } counting{context.primary->changed.connect(
                   [this](const std::vector<ChangeDetail>&) { ++changeCount; }),
               context.matcher};
    context.matcher->prepare(&references);

    // What the lists hold of this walk's objects at its start, asked all at
    // once (the lookups then overlap in memory) and kept up to date with
    // what the walk adds. Should anything else change those lists
    // meanwhile (a message's receiver starting another walk, say), they
    // are asked again from then on.
    constexpr std::uint8_t kPaired = 1, kSkipped = 2;
    std::vector<std::uint8_t> primaryState(primaries.size(), 0);
    std::vector<std::uint8_t> referenceState(references.size(), 0);
    for (std::size_t i = 0; i < primaries.size(); ++i)
        primaryState[i] = std::uint8_t((pairedPrimary.contains(primaries[i]) ? kPaired : 0) |
                                       (skippedPrimary.contains(primaries[i]) ? kSkipped : 0));
    for (std::size_t k = 0; k < references.size(); ++k)
        referenceState[k] = std::uint8_t((pairedReference.contains(references[k]) ? kPaired : 0) |
                                         (skippedReference.contains(references[k]) ? kSkipped : 0));
    auto stamp = [this] {
        return std::array<std::uint64_t, 4>{pairedPrimary.revision(), skippedPrimary.revision(),
                                            pairedReference.revision(),
                                            skippedReference.revision()};
    };
    bool known = true;
    std::array<std::uint64_t, 4> expected = stamp();
    auto stillKnown = [&] {
        if (known && stamp() != expected)
            known = false;
        return known;
    };
    // A reference's position in the list: a definition's table holds its
    // objects at their own index.
    auto positionOf = [&references](MetaObject* object) -> std::size_t {
        const int index = object->vdfIndex();
        if (index >= 0 && std::size_t(index) < references.size() &&
            references[std::size_t(index)] == object)
            return std::size_t(index);
        return references.size();
    };

    // The primaries of this kind paired before the walk can be aliased
    // with those it converts.
    const bool aliasChecks = context.checkAliases && skipFlagged;
    PairedRanges paired;
    if (aliasChecks)
        for (std::size_t i = 0; i < primaries.size(); ++i)
            if (primaryState[i] & kPaired)
                paired.add(primaries[i], i);

    // The objects are large and lie apart: what a pairing reads of them is
    // asked of memory a few objects ahead, in steps (the object, then the
    // name and the storage fields it leads to, then the name's text). The
    // partner is guessed at the same position, where a definition of the
    // same build has it.
    auto ahead = [&primaries, &references](std::size_t at, int step) {
        for (const std::vector<MetaObject*>* list : {&primaries, &references}) {
            if (at >= list->size() || !(*list)[at])
                continue;
            MetaObject* object = (*list)[at];
            if (step == 0) {
                __builtin_prefetch(object);
                continue;
            }
            const EcuObject* e = object->asEcuObject();
            const VdfItem* item = e ? e : object->asVdfItem();
            if (step == 1) {
                if (item) {
                    // The name and, after it, the definition.
                    const char* name = reinterpret_cast<const char*>(&item->storedName());
                    __builtin_prefetch(name);
                    __builtin_prefetch(name + sizeof(korr::String));
                }
                if (e) {
                    const char* fields = reinterpret_cast<const char*>(&e->rawField());
                    __builtin_prefetch(fields - 64);
                    __builtin_prefetch(fields);
                    __builtin_prefetch(fields + 64);
                }
                // The axes' counts, which lie just before their units.
                auto axis = [](const Axis& a) {
                    const char* units = reinterpret_cast<const char*>(&a.Axis::ownUnitsRecord());
                    __builtin_prefetch(&a);
                    __builtin_prefetch(units - 48);
                    __builtin_prefetch(units - 36);
                };
                // The same type_info object is the same class (another one
                // may still be: those go without).
                const std::type_info* type = &typeid(*object);
                if (type == &typeid(Table)) {
                    axis(static_cast<const Table*>(object)->xAxis());
                } else if (type == &typeid(Map)) {
                    axis(static_cast<const Map*>(object)->axisObject(0));
                    axis(static_cast<const Map*>(object)->axisObject(1));
                }
            } else if (item) {
                __builtin_prefetch(item->storedName().wc_str());
            }
        }
    };
    for (std::size_t i = 0; i < primaries.size(); ++i) {
        ahead(i + 3, 0);
        ahead(i + 2, 1);
        ahead(i + 1, 2);
        MetaObject* primary = primaries[i];
        if (stillKnown() ? primaryState[i] != 0
                         : pairedPrimary.contains(primary) || skippedPrimary.contains(primary))
            continue;
        MetaObject* partner = context.matcher->firstMatch(primary, references);
        if (!partner) {
            unpairedPrimary.add(primary);
            continue;
        }
        const std::uint32_t before = changeCount;
        if (skips(context, primary, partner)) {
            unpairedReference.remove(partner);
            const std::size_t at = positionOf(partner);
            if (!stillKnown() || at == references.size()) {
                known = false;
                skippedReference.add(partner);
            } else if (!(referenceState[at] & kSkipped)) {
                skippedReference.addNew(partner);
                referenceState[at] |= kSkipped;
            }
            unpairedPrimary.remove(primary);
            if (known) {
                skippedPrimary.addNew(primary);
                primaryState[i] |= kSkipped;
                expected = stamp();
            } else {
                skippedPrimary.add(primary);
            }
            continue;
        }
        context.currentPrimary = primary;
        context.currentReference = partner;
        if (action)
            action(context, primary, partner);
        unpairedReference.remove(partner);
        const std::size_t at = positionOf(partner);
        if (!stillKnown() || at == references.size()) {
            known = false;
            pairedReference.add(partner);
        } else if (!(referenceState[at] & kPaired)) {
            pairedReference.addNew(partner);
            referenceState[at] |= kPaired;
        }
        unpairedPrimary.remove(primary);
        if (known) {
            pairedPrimary.addNew(primary);
            primaryState[i] |= kPaired;
            expected = stamp();
        } else {
            pairedPrimary.add(primary);
        }
        if (aliasChecks) {
            if (EcuObject* object = primary->asEcuObject()) {
                const EcuDataRef ref = wholeRefOf(*object);
                if (changeCount != before)
                    checkAliases(context, paired, *object, ref);
                paired.add(object, ref, i);
            }
        }
    }
    context.currentPrimary = nullptr;
    context.currentReference = nullptr;

    const bool leftoversKnown = stillKnown();
    for (std::size_t k = 0; k < references.size(); ++k) {
        MetaObject* reference = references[k];
        if (leftoversKnown
                ? referenceState[k] == 0
                : !pairedReference.contains(reference) && !skippedReference.contains(reference))
            unpairedReference.add(reference);
    }
}

void CalibrationProcessor::checkAliases(Context& context, const PairedRanges& paired,
                                        EcuObject& current, const EcuDataRef& currentRef)
{
    if (!skipFlagged || !context.primaryVdf)
        return;
    const EcuObject* currentObject = &current;
    // Only objects sharing memory with it can be aliased. While the walk's
    // paired objects came in address order their ranges name them;
    // otherwise the definition's address index does.
    const VdfObjectId kind = currentObject->objectId();
    thread_local std::vector<EcuObject*> overlapping;
    if (paired.usable()) {
        paired.overlapping(currentRef, overlapping);
    } else {
        // Without objects sharing memory nothing is aliased.
        if (!context.primaryVdf->hasOverlappingObjects())
            return;
        context.primaryVdf->overlappingObjects(*currentObject, overlapping);
    }
    if (overlapping.empty())
        return;
    // The message's receivers may start another walk: walk a copy.
    const std::vector<EcuObject*> others = overlapping;
    for (EcuObject* otherObject : others) {
        MetaObject* other = otherObject;
        if (otherObject == currentObject || otherObject->objectId() != kind ||
            !pairedPrimary.contains(other) ||
            other->isIgnoredInCompareAndConvert(context.primary) ||
            !aliased(*currentObject, *otherObject, context.primary))
            continue;
        message.emit(
            korr::String(
                korr::translate(
                    "Alias conflict: %1 \"%2\" is aliased with %3 \"%4\", which had different "
                    "conversion results."))
                .arg(kindName(current))
                .arg(current.name())
                .arg(kindName(*other))
                .arg(other->name())
                .str());
    }
}

// ---- Comparing ----

bool CalibrationComparer::sameBytes(MetaObject& primary, ICalibration& primaryCalibration,
                                    MetaObject& reference, ICalibration& referenceCalibration)
{
    return vellora::sameBytes(primary, primaryCalibration, reference, referenceCalibration);
}

bool CalibrationComparer::samePair(MetaObject& primary, ICalibration& primaryCalibration,
                                   MetaObject& reference, ICalibration& referenceCalibration)
{
    return primary.axisCount(&primaryCalibration) == reference.axisCount(&referenceCalibration) &&
           sameValues(primary, primaryCalibration, reference, referenceCalibration);
}

bool CalibrationComparer::sameValues(MetaObject& primary, ICalibration& primaryCalibration,
                                     MetaObject& reference, ICalibration& referenceCalibration)
{
    auto lengths = [](MetaObject& object, ICalibration& calibration) {
        SiteIndex l;
        l.count = std::clamp(object.axisCount(&calibration), 0, 3);
        for (int i = 0; i < l.count; ++i) {
            MetaObject* axis = object.axis(i, &calibration);
            l.index[std::size_t(i)] =
                axis ? std::uint32_t(std::max(axis->siteCount(&calibration), 0)) : 0u;
        }
        return l;
    };
    const SiteIndex a = lengths(primary, primaryCalibration);
    const SiteIndex b = lengths(reference, referenceCalibration);
    if (a.count != b.count || a.index != b.index)
        return false;
    for (int i = 0; i < a.count; ++i)
        if (a.index[std::size_t(i)] == 0)
            return true; // no elements
    if (sameBytes(primary, primaryCalibration, reference, referenceCalibration))
        return true;

    SiteIndex at;
    at.count = a.count;
    for (;;) {
        if (!(primary.readRaw(at, &primaryCalibration) ==
              reference.readRaw(at, &referenceCalibration)))
            return false;
        // The last axis fastest, carrying into the one before.
        int axis = at.count - 1;
        for (; axis >= 0; --axis) {
            if (++at.index[std::size_t(axis)] < a.index[std::size_t(axis)])
                break;
            at.index[std::size_t(axis)] = 0;
        }
        if (axis < 0)
            return true;
    }
}

bool CalibrationComparer::compareRegions(ICalibration& primary, ICalibration& reference,
                                         Result& result)
{
    const Vdf* p = primary.vdf();
    const Vdf* r = reference.vdf();
    if (!p || !r || p->name() + p->version() != r->name() + r->version() ||
        p->regionCount() != r->regionCount())
        return false;

    auto compared = [](const Region& region) {
        return region.kind() != 2 && region.kind() != 3 && region.size() != 0 &&
               region.start() != EcuDataRef::kNoAddress;
    };
    for (int i = 0; i < p->regionCount(); ++i) {
        Region* pr = p->regionAt(i);
        Region* rr = r->regionAt(i);
        if (!pr || !rr || !compared(*pr) || !compared(*rr))
            continue;
        EcuDataRef pRange;
        pRange.address = pr->start();
        EcuDataRef rRange;
        rRange.address = rr->start();
        if (pr->size() != rr->size() ||
            !sameData(primary, pRange, reference, rRange, pr->size(), Unreadable::Equal))
            result.regionDifferences.emplace_back(pr, rr);
    }
    return true;
}

bool CalibrationComparer::compare(ICalibration& primary, ICalibration& reference, Result& result)
{
    VdfIndexMatcher matcher;
    Context context(*this, primary, reference, matcher);
    context.actionOption = actionOption;
    context.checkAliases = checkAliases;
    const bool walked = process(context, [&result](Context& c, MetaObject* p, MetaObject* r) {
        if (!samePair(*p, *c.primary, *r, *c.reference))
            result.differences.emplace_back(p, r);
    });
    if (!walked)
        return false;
    return compareRegions(primary, reference, result);
}

void CalibrationComparer::runPasses(Context& context, Result& result, bool suppressUserScalars)
{
    context.actionOption = actionOption;
    context.suppressUserScalars = suppressUserScalars;
    process(context, [&result](Context& c, MetaObject* first, MetaObject* second) {
        if (!comparePair(c))
            result.differences.emplace_back(first, second);
    });
}

bool CalibrationComparer::compare(ICalibration& first, ICalibration& second, Result& result,
                                  bool suppressUserScalars)
{
    VdfNameMatcher matcher;
    Context context(*this, first, second, matcher);
    context.checkAliases = checkAliases;
    runPasses(context, result, suppressUserScalars);
    if (!context.primaryVdf || !context.referenceVdf)
        return false;
    return compareRegions(first, second, result);
}

void CalibrationComparer::compareWithProfiles(ICalibration& first, ICalibration& second,
                                              Result& result,
                                              const ProfileSelection& firstSelection,
                                              const ProfileSelection& secondSelection,
                                              bool suppressUserScalars)
{
    VdfNameAndProfileMatcher matcher(firstSelection, secondSelection);
    Context context(*this, first, second, matcher);
    context.checkAliases = checkAliases;
    runPasses(context, result, suppressUserScalars);
    auto keep = [](ObjectList& list, const ProfileSelection& selection) {
        std::vector<MetaObject*> dropped;
        for (MetaObject* object : list.items())
            if (!object || !selection.admits(*object))
                dropped.push_back(object);
        for (MetaObject* object : dropped)
            list.remove(object);
    };
    keep(onlyInFirst, firstSelection);
    keep(onlyInSecond, secondSelection);
}

} // namespace vellora
