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
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vellora {

class CalibrationAspect;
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
        bool contains(MetaObject* object) const { return set_.count(object) != 0; }
        const std::vector<MetaObject*>& items() const { return items_; }
        std::size_t size() const { return items_.size(); }
        bool empty() const { return items_.empty(); }

    private:
        std::vector<MetaObject*> items_;
        std::unordered_set<MetaObject*> set_;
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

    ObjectList pairedReference;
    ObjectList unpairedReference;
    ObjectList skippedReference;
    ObjectList pairedPrimary;
    ObjectList unpairedPrimary;
    ObjectList skippedPrimary;
    // Skip objects that are excluded from comparing and converting.
    bool skipFlagged = true;
    // Change notifications of the primary calibration during the runs.
    std::uint32_t changeCount = 0;

    // Warnings of the walk.
    korr::Signal<korr::String> message;

private:
    void processKind(Context& context, const std::vector<MetaObject*>& primaries,
                     const std::vector<MetaObject*>& references, const Action& action);
    bool skips(Context& context, MetaObject* primary, MetaObject* partner) const;
    void checkAliases(Context& context, const std::vector<MetaObject*>& primaries,
                      MetaObject* current);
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
    // Compares the regions with the same index (types 2 and 3, size 0 and
    // regions without an address on either side are left out).
    static bool compareRegions(ICalibration& primary, ICalibration& reference, Result& result);

    // Carried to the action; the comparing action does not read it.
    bool actionOption = false;
    bool checkAliases = true;
};

} // namespace vellora
