#pragma once
// korr::AspectItemSelection: what the "Create Calibration Aspect" dialog
// works on. For the three kinds of objects an aspect holds (options 7,
// tables 9, maps 10) it keeps the objects still available and those chosen,
// by their index among the definition's objects of that kind, moves indexes
// between the two lists (a list stays sorted ascending), can preload the
// choice from an aspect file and builds the aspect of the chosen objects.
//
// With the include-all flag (the default) every object starts available and
// none chosen; without it the chosen lists start with the objects the
// holder's current aspect contains. Reading problems of an aspect file go to
// the reporter given at construction. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <functional>
#include <memory>
#include <vector>

namespace vellora {
class CalibrationAspect;
class Ecu;
class MetaObject;
} // namespace vellora

namespace korr {

// What the dialog keeps of its settings: the aspect file last loaded.
class IAspectSelectionSettings
{
public:
    virtual ~IAspectSelectionSettings() = default;
    virtual void aspectLoaded(const String& file) = 0;
};

class AspectItemSelection : public GuardedObject
{
public:
    static constexpr int kOptions = 7;
    static constexpr int kTables = 9;
    static constexpr int kMaps = 10;

    // `holder` and `settings` (may be null) outlive the selection; `report`
    // (may be empty) gets each reading problem of loadAspect as text.
    AspectItemSelection(vellora::Ecu& holder, IAspectSelectionSettings* settings,
                        std::function<void(const String&)> report = {}, bool includeAll = true);
    ~AspectItemSelection() override;

    void fill();
    static bool isSupportedKind(int kind)
    {
        return kind == kOptions || kind == kTables || kind == kMaps;
    }
    // The lists of a kind; an empty list for another kind.
    const std::vector<int>& available(int kind) const;
    const std::vector<int>& chosen(int kind) const;
    bool isChosen(int kind, int index) const;
    // Moves each index from the available list to the chosen one (or back);
    // an index not in the source list changes nothing. Tells changed.
    void choose(int kind, const std::vector<int>& indexes);
    void unchoose(int kind, const std::vector<int>& indexes);
    // Reads an aspect file; when it holds a valid aspect, fills the lists
    // again, tells the settings and chooses every object the aspect names
    // that the definition has (the others are skipped). Whether it was
    // valid.
    bool loadAspect(const String& file);
    // A new aspect of the chosen objects (options, tables, then maps, each
    // in list order), stamped with the definition's identity; null without
    // a definition or calibration.
    std::unique_ptr<vellora::CalibrationAspect> buildAspect() const;

    // The object of a kind at a definition index, or null.
    vellora::MetaObject* objectAt(int kind, int index) const;

    Signal<> changed;

private:
    struct Lists
    {
        std::vector<int> available;
        std::vector<int> chosen;
    };
    Lists* listsOf(int kind);
    const Lists* listsOf(int kind) const;
    static bool move(std::vector<int>& from, std::vector<int>& to, int index);

    vellora::Ecu& holder_;
    IAspectSelectionSettings* settings_;
    std::function<void(const String&)> report_;
    bool includeAll_;
    Lists options_;
    Lists tables_;
    Lists maps_;
};

} // namespace korr
