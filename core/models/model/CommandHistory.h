#pragma once
// Undo and redo: edits recorded as commands.
//
// A Command can be performed again (redo) and reverted (undo). A
// CommandHistory keeps the executed commands with a current position, groups
// commands into macros (one undo step for a compound edit), merges
// consecutive mergeable commands when a macro closes, and is at the same time
// an item model whose rows are the states of the document ("Original State",
// then one row per command), so a history view can show it and jump to any
// state.
//
//   history.beginMacro(translate("Paste"));
//   history.add(std::make_unique<WriteCellCommand>(...));   // already done
//   history.add(std::make_unique<WriteCellCommand>(...));
//   history.endMacro();                                      // one undo step
//   history.undo();
//
// Commands are added after they were performed; the history calls redo and
// undo only to move between states. Main thread only.
#include "core/foundation/base/String.h"
#include "core/models/model/Model.h"
#include "core/foundation/signals/Signal.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korr {

class Command
{
public:
    virtual ~Command() = default;
    // Performs the change (again).
    virtual void redo() = 0;
    // Reverts it.
    virtual void undo() = 0;
    // Tries to absorb `earlier`, the command recorded just before this one;
    // true when absorbed (the caller then deletes `earlier`). The default
    // absorbs nothing.
    virtual bool merge(Command& earlier);
    // Names the change for the history view.
    virtual String description() const = 0;
};

// Commands performed and reverted as one.
class MacroCommand : public Command
{
public:
    MacroCommand() = default;
    explicit MacroCommand(const String& name) : name_(name) {}

    // The children in order.
    void redo() override;
    // The children in reverse order.
    void undo() override;
    // Absorbs an earlier plain MacroCommand (not a subclass): its children go
    // before this macro's own, and it is left empty.
    bool merge(Command& earlier) override;
    // The name; without one the first child's description, then ", " and the
    // second's when there are two or more, then ", ..." when there are more.
    String description() const override;

    // Appends an owned child (null is ignored).
    virtual void add(std::unique_ptr<Command> command);
    // Deletes every child that is that object.
    virtual void remove(const Command* command);

    const String& name() const { return name_; }
    void setName(const String& name) { name_ = name; }
    const std::vector<std::unique_ptr<Command>>& children() const { return children_; }
    bool isEmpty() const { return children_.empty(); }

    // Compacts the children, round after round until a round changes nothing:
    // child macros are flattened one level into this one (an unnamed macro
    // takes its first child's description as its name), then, from the last
    // child backwards, each child tries to merge the child before it.
    void compact();

private:
    bool flattenOnce();
    bool mergePass();

    std::vector<std::unique_ptr<Command>> children_;
    String name_;
};

// Told when a change of a history begins and when it has ended; nested
// changes are reported once, around the outermost.
class UndoListener
{
public:
    virtual ~UndoListener() = default;
    virtual void historyChangeBegins() = 0;
    virtual void historyChangeEnded() = 0;
};

// The undo operations, as editors see them.
class UndoHandler
{
public:
    virtual ~UndoHandler() = default;
    // Adds a listener unless it is present already; not owned.
    virtual void addListener(UndoListener* listener) = 0;
    virtual void removeListener(UndoListener* listener) = 0;
    virtual void clear() = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // Records a command that has been performed.
    virtual void add(std::unique_ptr<Command> command) = 0;
    // Opens a macro: commands added until it is closed go into it.
    virtual void beginMacro(std::unique_ptr<MacroCommand> macro) = 0;
    virtual void beginMacro(const String& name) = 0;
    // Closes the innermost open macro, after renaming it.
    virtual void endMacro(const String& name) = 0;
    virtual void endMacro() = 0;
    virtual bool isMacroOpen() const = 0;
    // Whether a command's redo or undo is running.
    virtual bool isExecuting() const = 0;
    // Reopens the macro of the last done step, so further commands join it.
    // The default reopens nothing.
    virtual bool openPriorUndoMacro();
    // Moves to the state after `n` commands. The default raises
    // korr::InternalException "UndoHandler: Unsupported operation".
    virtual void setPosition(int n);
    // The number of done commands; the default is 0.
    virtual int position() const;
    virtual void discardRedo() = 0;
    // Folds the done steps from `index` on into one macro. The default raises
    // korr::InternalException "UndoHandler: Unsupported operation".
    virtual void combineUndo(int index, const String& name);
    // Identifies the current state: the serial of the last done step.
    virtual std::uint64_t currentSerial() const = 0;
};

class CommandHistory : public Model, public UndoHandler
{
public:
    CommandHistory();
    ~CommandHistory() override;
    CommandHistory(const CommandHistory&) = delete;
    CommandHistory& operator=(const CommandHistory&) = delete;

    // The process-wide history, created on first use.
    static CommandHistory& instance();

    // The row of the current state (position), after every change.
    Signal<const ModelSelection&> currentChanged;

    // --- UndoHandler ----------------------------------------------------

    void addListener(UndoListener* listener) override;
    // While the listeners are being called the removed one is only skipped.
    void removeListener(UndoListener* listener) override;
    // Deletes every step; the current serial stays that of the last step
    // recorded before.
    void clear() override;
    // Nothing while a macro is open or at the original state.
    void undo() override;
    // Nothing while a macro is open or with nothing to redo.
    void redo() override;
    // While executing the command is dropped (strict: std::domain_error).
    // While a macro is open it joins the innermost one. Otherwise the redo
    // steps are discarded and the command becomes the next step.
    void add(std::unique_ptr<Command> command) override;
    // A macro that is open already raises std::domain_error.
    void beginMacro(std::unique_ptr<MacroCommand> macro) override;
    void beginMacro(const String& name) override;
    void endMacro(const String& name) override;
    // An empty macro is dropped; another is compacted and added to the next
    // outer macro or, when none is open, to the history.
    void endMacro() override;
    bool isMacroOpen() const override { return !openMacros_.empty(); }
    bool isExecuting() const override { return executing_; }
    bool openPriorUndoMacro() override;
    // Redoes or undoes step by step to the state after `n` commands (limited
    // to the states there are). Ignored during the history's own reset
    // notification; raises korr::Exception "Undo Macro not closed: %1" while
    // a macro is open.
    void setPosition(int n) override;
    int position() const override { return position_; }
    void discardRedo() override;
    // Raises korr::InternalException "CommandHistory::combineUndo: invalid
    // index" unless 0 <= index < position.
    void combineUndo(int index, const String& name) override;
    // The serial of the last done step, or the serial current at the last
    // clear when no step is done.
    std::uint64_t currentSerial() const override;

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < stepCount(); }
    int stepCount() const { return static_cast<int>(entries_.size()); }
    // The command of step `index` (0 the first recorded); null outside the
    // steps and while the step's macro is open again.
    const Command* step(int index) const
    {
        return index >= 0 && index < stepCount()
                   ? entries_[static_cast<std::size_t>(index)].command.get()
                   : nullptr;
    }

    // When on, refused operations while a command executes raise
    // std::domain_error instead of being ignored. Off by default.
    void setStrict(bool strict) { strict_ = strict; }

    // For history views: moves to the state of the first selected row.
    void selectionChanged(const ModelSelection& selection);

    // --- Model: one row per state ---------------------------------------

    int rowCount(const ModelIndex& parent = ModelIndex::root()) const override;
    // Display and second text: "Original State" for row 0, else the step's
    // description.
    String text(const ModelIndex& index, int role) const override;
    // Enabled (and bit 2), not editable.
    ModelFlags flags(const ModelIndex& index) const override;

    // Notification scopes: the outermost entry tells the listeners that a
    // change begins, the outermost exit that it has ended.
    void beginNotifyScope();
    void endNotifyScope();

private:
    struct Entry
    {
        std::unique_ptr<Command> command; // null while lent to the open macros
        std::uint64_t serial = 0;
    };
    class NotifyScope;

    void notifyReset();
    void emitCurrentChanged();
    void callListeners(bool begins);
    // Refuses an operation while executing: throws when strict, else false.
    bool refusedWhileExecuting(const char* message) const;

    String originalStateText_;
    std::vector<UndoListener*> listeners_;
    bool callingListeners_ = false;
    std::vector<std::unique_ptr<MacroCommand>> openMacros_;
    std::vector<Entry> entries_;
    std::uint64_t serialCounter_ = 0;
    std::uint64_t clearedSerial_ = 0;
    int position_ = 0;
    int notifyDepth_ = 0;
    bool executing_ = false;
    bool notifying_ = false;
    bool strict_ = false;
};

} // namespace korr
