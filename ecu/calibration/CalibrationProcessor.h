#pragma once
// vellora::CalibrationProcessor: a walk over two calibrations object by
// object. The objects of a primary calibration are paired with those of a
// reference calibration through a pluggable matcher (VdfItemMatcher); every
// pair goes to an action, and the processor keeps lists of what was paired,
// left over or skipped. The kinds are walked in the order options, tables,
// maps, data stream, each primary object in definition order.
//
// The lists keep their contents across runs, so a processor can be run
// again and objects already paired or skipped are not handled again. A pair
// is skipped when an aspect of either calibration (with items) lacks its
// object, or, with skipFlagged on, when either object is excluded from
// comparing and converting. During a run the definitions' user scalars and
// value-dependent names are switched off, and restored afterwards.
//
// When an action changes the primary calibration, objects of the kind that
// alias the current one and were paired before are reported on `message`
// ("Alias conflict: ..."), as their conversions then disagree.
//
// vellora::CalibrationComparer: the processor with a comparing action. It
// collects the pairs whose values differ and then compares the memory
// regions of the two definitions. Main thread only.
//
// The lists and options are known by two sets of names; each pair below is
// one member:
//   pairedPrimary     comparedFirst     unpairedPrimary   onlyInFirst
//   skippedPrimary    ignoredFirst      pairedReference   comparedSecond
//   unpairedReference onlyInSecond      skippedReference  ignoredSecond
//   skipFlagged       useIgnoreFlags    actionOption      snapNearest
//   checkAliases      aliasWarnings
// In a conversion the first (primary) calibration is the new one, the
// second (reference) the old one; in a compare the first is the current
// calibration. A calibration's profile is its aspect with items.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace vellora {

class CalibrationAspect;
class EcuObject;
struct EcuDataRef;
struct ProfileSelection;
class ICalibration;
class MetaObject;
class Region;
class Vdf;

class VdfItemMatcher
{
public:
    virtual ~VdfItemMatcher() = default;
    virtual bool matches(MetaObject* primary, MetaObject* candidate) = 0;
    // The first candidate (in list order) that matches, or null. The
    // candidates are the objects of one kind of a definition, in definition
    // order. Matchers that know where their partner stands there override
    // this to find it without a scan; the answer must be the one the scan
    // gives.
    virtual MetaObject* firstMatch(MetaObject* primary, const std::vector<MetaObject*>& candidates);
    // A walk announces the candidate list it is about to search (null when
    // it is done with it); matchers may index it. The list stays unchanged
    // until the next call.
    virtual void prepare(const std::vector<MetaObject*>* candidates) {}
    // The name the pairing rule is known by elsewhere.
    bool match(MetaObject* item, MetaObject* candidate) { return matches(item, candidate); }
};

// Pairs objects with the same index in their definitions' tables; in a
// definition's table the object at an index is the only one with it.
class VdfIndexMatcher : public VdfItemMatcher
{
public:
    bool matches(MetaObject* primary, MetaObject* candidate) override;
    MetaObject* firstMatch(MetaObject* primary,
                           const std::vector<MetaObject*>& candidates) override;
};

class CalibrationProcessor : public korr::GuardedObject
{
public:
    // Object pointers in the order they were added, without duplicates.
    class ObjectList
    {
    public:
        // Adding an object already present does nothing.
        void add(MetaObject* object);
        // Removes it wherever it stands.
        void remove(MetaObject* object);
        // Makes room for `count` objects in all.
        void reserve(std::size_t count);
        bool contains(MetaObject* object) const;
        // Adds an object the caller knows is not in the list.
        void addNew(MetaObject* object);
        // Changes with every object added or removed, never to a value it
        // had before (also across lists).
        std::uint64_t revision() const { return revision_; }
        const std::vector<MetaObject*>& items() const { return items_; }
        std::size_t size() const { return items_.size(); }
        bool empty() const { return items_.empty(); }

    private:
        std::size_t homeOf(const MetaObject* object) const;
        // The slot of `object`, or of the free slot where it would go.
        std::size_t slotOf(const MetaObject* object) const;
        // Room for `count` objects, at most half of the slots used.
        void grow(std::size_t count) const;
        // Enters the pending objects into the slots.
        void flush() const;

        std::vector<MetaObject*> items_;
        // Open addressing over the pointers, a power of two long: null is
        // a free slot, kRemoved one whose object was removed (probes pass
        // it). A null object is kept apart.
        mutable std::vector<MetaObject*> slots_;
        mutable std::size_t used_ = 0; // slots holding an object or kRemoved
        // Objects added beyond the address span of those before, which
        // cannot have been there: entered into the slots together, at the
        // next look at them.
        mutable std::vector<MetaObject*> pending_;
        bool hasNull_ = false;
        std::uint64_t revision_ = 0;
        // The lowest and highest address ever added: an object outside is
        // not in the list, without a look at the slots.
        std::uintptr_t lowest_ = UINTPTR_MAX;
        std::uintptr_t highest_ = 0;
    };

    // What one run works on.
    struct Context
    {
        // The definitions, identities and aspects from the calibrations.
        Context(CalibrationProcessor& processor, ICalibration& primary, ICalibration& reference,
                VdfItemMatcher& matcher);

        CalibrationProcessor* processor;
        ICalibration* primary;
        ICalibration* reference;
        Vdf* primaryVdf;
        Vdf* referenceVdf;
        MetaObject* currentPrimary = nullptr;
        MetaObject* currentReference = nullptr;
        VdfItemMatcher* matcher;
        // Carried for the actions that read them.
        std::uint8_t firstByte = 0x1f;
        std::uint8_t secondByte = 0;
        bool actionOption = false;
        bool checkAliases = true;
        // Whether the definitions' identities match (false without both).
        bool identitiesMatch = false;
        // An aspect of each calibration that has items, else null.
        CalibrationAspect* primaryAspect = nullptr;
        CalibrationAspect* referenceAspect = nullptr;
        // Switch the definitions' user scalars off during the run.
        bool suppressUserScalars = true;
    };

    // Called with each pair that is not skipped.
    using Action = std::function<void(Context&, MetaObject* primary, MetaObject* reference)>;

    CalibrationProcessor() = default;
    ~CalibrationProcessor() override = default;
    CalibrationProcessor(const CalibrationProcessor&) = delete;
    CalibrationProcessor& operator=(const CalibrationProcessor&) = delete;

    // Walks the four kinds. False, walking nothing, when either calibration
    // has no definition.
    bool process(Context& context, const Action& action);

    // Empties the six lists.
    void clearLists();

    ObjectList pairedReference;
    ObjectList unpairedReference;
    ObjectList skippedReference;
    ObjectList pairedPrimary;
    ObjectList unpairedPrimary;
    ObjectList skippedPrimary;
    ObjectList& comparedSecond = pairedReference;
    ObjectList& onlyInSecond = unpairedReference;
    ObjectList& ignoredSecond = skippedReference;
    ObjectList& comparedFirst = pairedPrimary;
    ObjectList& onlyInFirst = unpairedPrimary;
    ObjectList& ignoredFirst = skippedPrimary;
    // Skip objects that are excluded from comparing and converting.
    bool skipFlagged = true;
    bool& useIgnoreFlags = skipFlagged;
    // Change notifications of the primary calibration during the runs.
    std::uint32_t changeCount = 0;

    // Warnings of the walk.
    korr::Signal<korr::String> message;

private:
    void processKind(Context& context, const std::vector<MetaObject*>& primaries,
                     const std::vector<MetaObject*>& references, const Action& action);
    bool skips(Context& context, MetaObject* primary, MetaObject* partner) const;
    class PairedRanges;
    void checkAliases(Context& context, const PairedRanges& paired, EcuObject& current,
                      const EcuDataRef& currentRef);
};

class CalibrationComparer : public CalibrationProcessor
{
public:
    struct Result
    {
        std::vector<std::pair<MetaObject*, MetaObject*>> differences;
        std::vector<std::pair<Region*, Region*>> regionDifferences;
        // Neither objects nor regions differ.
        bool empty() const { return differences.empty() && regionDifferences.empty(); }
    };

    ~CalibrationComparer() override = default;

    // Pairs by name (VdfNameMatcher), compares each pair by the flavour its
    // objects call for, then compares the regions; answers as the compare
    // by index does. User scalars are switched off for the run only when
    // `suppressUserScalars`.
    bool compare(ICalibration& first, ICalibration& second, Result& result,
                 bool suppressUserScalars);
    // The same by name within two profile selections, without the region
    // comparison; afterwards the only-in lists keep only the objects their
    // side's selection admits.
    void compareWithProfiles(ICalibration& first, ICalibration& second, Result& result,
                             const ProfileSelection& firstSelection,
                             const ProfileSelection& secondSelection, bool suppressUserScalars);
    // The four kind passes with the context's matcher.
    void runPasses(Context& context, Result& result, bool suppressUserScalars);

    // Collects the differing pairs (paired by index) into `result`, then
    // compares the regions. Answers whether the regions were compared:
    // false when either calibration has no definition, when the
    // definitions' names and versions differ, or their region counts do.
    bool compare(ICalibration& primary, ICalibration& reference, Result& result);

    // Equal axis counts, and sameValues.
    static bool samePair(MetaObject& primary, ICalibration& primaryCalibration,
                         MetaObject& reference, ICalibration& referenceCalibration);
    // Equal axis lengths (at most three axes) and every element equal; the
    // first unequal element ends the walk.
    static bool sameValues(MetaObject& primary, ICalibration& primaryCalibration,
                           MetaObject& reference, ICalibration& referenceCalibration);
    // Whether the two objects lay their elements out and decode their bytes
    // alike and hold equal bytes (equal bytes are then equal raw values).
    static bool sameBytes(MetaObject& primary, ICalibration& primaryCalibration,
                          MetaObject& reference, ICalibration& referenceCalibration);
    // Compares the regions with the same index (types 2 and 3, size 0 and
    // regions without an address on either side are left out).
    static bool compareRegions(ICalibration& primary, ICalibration& reference, Result& result);

    // Carried to the action: in the compare by name, round the second
    // object's physical values to what the first can hold.
    bool actionOption = false;
    bool checkAliases = true;
    bool& snapNearest = actionOption;
    bool& aliasWarnings = checkAliases;
};

using CompareResults = CalibrationComparer::Result;

} // namespace vellora
