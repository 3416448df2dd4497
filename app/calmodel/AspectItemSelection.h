#pragma once
// korr::CalAspectCreator (also AspectItemSelection): what the "Create
// Calibration Aspect" dialog works on. For the three kinds of objects an
// aspect holds (options 7, tables 9, maps 10) it keeps the objects not
// included and those included, by their index among the definition's
// objects of that kind, moves indexes between the two lists (a list stays
// sorted ascending), can preload the choice from an aspect file and builds
// the aspect of the included objects.
//
// Every change a user makes is a move command recorded in the dialog's
// history (given at construction, may be null): MoveCommand<1> includes the
// given indexes still not included, MoveCommand<0> excludes those included
// (one left empty by that filter is neither run nor recorded);
// MoveAllCommand<N> moves a whole list and is always recorded. Undo and redo
// tell kindChanged with the kind moved, so the dialog shows its tab.
//
// With the include-all flag (the default) every object starts available and
// none chosen; without it the chosen lists start with the objects the
// holder's current aspect contains. Reading problems of an aspect file go to
// the reporter given at construction. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/CommandHistory.h"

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

class CalAspectCreator : public GuardedObject
{
public:
    static constexpr int kOptions = 7;
    static constexpr int kTables = 9;
    static constexpr int kMaps = 10;

    // `holder`, `settings` and `history` (each may be null but the holder)
    // outlive the creator; `report` (may be empty) gets each reading problem
    // of loadTemplate as text.
    CalAspectCreator(vellora::Ecu& holder, IAspectSelectionSettings* settings,
                     std::function<void(const String&)> report = {}, bool includeAll = true,
                     CommandHistory* history = nullptr);
    ~CalAspectCreator() override;

    // Empties the six lists and puts every option, table and map of the
    // definition into the not-included list of its kind.
    void reset();
    static bool isSupportedKind(int kind)
    {
        return kind == kOptions || kind == kTables || kind == kMaps;
    }
    // The lists of a kind; an empty list for another kind.
    const std::vector<int>& available(int kind) const;
    const std::vector<int>& chosen(int kind) const;
    bool isIncluded(int kind, int index) const;
    // Moves each index from the not-included list to the included one (or
    // back); an index not in the source list changes nothing. Tells
    // listsChanged.
    void include(int kind, const std::vector<int>& indexes);
    void exclude(int kind, const std::vector<int>& indexes);
    // Includes one definition object of kind 7, 9 or 10 as a recorded
    // MoveCommand<1> (nothing when it is included already); other objects
    // are ignored.
    void addObject(vellora::MetaObject& object);
    // Reads an aspect file. An aspect without items (or a file that is no
    // aspect) changes nothing and answers false. Otherwise the history is
    // cleared, the lists reset, the settings told, and every object the
    // aspect names that the definition has is included (the others are
    // skipped); true.
    bool loadTemplate(const String& file);
    // A new aspect of the included objects (options, tables, then maps, each
    // in list order), stamped with the definition's identity and holding the
    // calibration's layout text; null without a definition or calibration.
    std::unique_ptr<vellora::CalibrationAspect> buildAspect() const;

    // The object of a kind at a definition index, or null.
    vellora::MetaObject* objectAt(int kind, int index) const;
    CommandHistory* history() const { return history_; }

    // The move commands; `Include` 1 includes, 0 excludes.
    template <int Include>
    class MoveCommand;
    template <int Include>
    class MoveAllCommand;
    // Runs a command (when the history is there, records it).
    void execute(std::unique_ptr<Command> command);

    // "Add items in current tab": the objects with, once each, their
    // dependencies, walked to the end (a dependency seen before is not
    // walked again, so a cycle ends); the dependencies of a user scalar go
    // to `scaling` instead (options, tables and maps only, once each), the
    // user scalar itself is left out.
    static std::vector<vellora::MetaObject*>
    collectWithDependencies(const std::vector<vellora::MetaObject*>& objects,
                            std::vector<vellora::MetaObject*>& scaling);

    Signal<> listsChanged;
    Signal<int> kindChanged;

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
    CommandHistory* history_;
    Lists options_;
    Lists tables_;
    Lists maps_;
};

using AspectItemSelection = CalAspectCreator;

// One move of indexes of a kind. Include 1: from the not-included list to
// the included one; 0: back.
template <int Include>
class CalAspectCreator::MoveCommand : public Command
{
public:
    // Keeps the indexes that can move now (not yet included, or included).
    MoveCommand(CalAspectCreator& creator, int kind, const std::vector<int>& indexes);
    bool isEmpty() const { return indexes_.empty(); }
    const std::vector<int>& indexes() const { return indexes_; }
    void redo() override;
    void undo() override;
    // "Added NAME" / "Added Multiple Items", "Removed NAME" / "Remove
    // Multiple Items".
    String description() const override;

protected:
    struct All
    {
    };
    MoveCommand(CalAspectCreator& creator, int kind, const std::vector<int>& indexes, All)
        : creator_(creator), kind_(kind), indexes_(indexes)
    {}

private:
    void move(bool forward);
    CalAspectCreator& creator_;
    int kind_;
    std::vector<int> indexes_;
};

// The whole list of a kind at the time it was made; recorded also when empty.
template <int Include>
class CalAspectCreator::MoveAllCommand : public CalAspectCreator::MoveCommand<Include>
{
public:
    MoveAllCommand(CalAspectCreator& creator, int kind);
};

extern template class CalAspectCreator::MoveCommand<0>;
extern template class CalAspectCreator::MoveCommand<1>;
extern template class CalAspectCreator::MoveAllCommand<0>;
extern template class CalAspectCreator::MoveAllCommand<1>;

} // namespace korr
