/*
 * Keeps an undo history as a list of steps and a position, the number of steps now applied, and
 * shows it as a list whose row 0 is the state before the first step. A new command goes into the
 * innermost open macro or, with none open, replaces the steps past the position. Closing a macro
 * compacts it and hands it to the next outer macro or to the history. Nested notify scopes give
 * the listeners one begin and one end, and flags hold off calls that come back in while a command
 * runs or a reset goes out.
 */
#include "core/models/model/CommandHistory.h"

#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace korr {

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

bool Command::merge(Command&)
{
    return false;
}

void MacroCommand::redo()
{
    for (const auto& child : children_)
        child->redo();
}

// Backwards, since a later child may build on what an earlier one did: A, B, C are undone as C, B,
// A.
void MacroCommand::undo()
{
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        (*it)->undo();
}

// Puts the children of the earlier macro in front of its own: C, D merging A, B gives A, B, C, D.
// The name stays its own and the earlier macro is left empty. The exact type is compared, so a
// class derived from MacroCommand is refused.
bool MacroCommand::merge(Command& earlier)
{
    if (typeid(earlier) != typeid(MacroCommand) || &earlier == this)
        return false;
    auto& other = static_cast<MacroCommand&>(earlier);
    std::vector<std::unique_ptr<Command>> merged = std::move(other.children_);
    other.children_.clear();
    for (auto& child : children_)
        merged.push_back(std::move(child));
    children_ = std::move(merged);
    return true;
}

String MacroCommand::description() const
{
    if (!name_.empty() || children_.empty())
        return name_;
    String text = children_[0]->description();
    if (children_.size() >= 2)
        text += String(", ") + children_[1]->description();
    if (children_.size() >= 3)
        text += String(", ...");
    return text;
}

void MacroCommand::add(std::unique_ptr<Command> command)
{
    // Keeps null out of the list, as undo(), redo() and description() use the children unchecked.
    if (command)
        children_.push_back(std::move(command));
}

void MacroCommand::remove(const Command* command)
{
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [command](const auto& child) { return child.get() == command; }),
                    children_.end());
}

// Each round dissolves one level of nested macros and then merges neighbours. Another round
// follows only when something merged.
void MacroCommand::compact()
{
    while (!children_.empty()) {
        flattenOnce();
        if (children_.size() == 1 || !mergePass())
            return;
    }
}

bool MacroCommand::flattenOnce()
{
    const bool hasMacro = std::any_of(children_.begin(), children_.end(), [](const auto& child) {
        return dynamic_cast<const MacroCommand*>(child.get()) != nullptr;
    });
    if (!hasMacro)
        return false;
    // Moved aside because the list is rebuilt while it is walked: A, M(B, C), D becomes A, B, C,
    // D. Macros inside M stay whole in this pass.
    std::vector<std::unique_ptr<Command>> taken = std::move(children_);
    children_.clear();
    for (auto& child : taken) {
        // Must come before the child is taken apart, since an unnamed macro describes itself by
        // its children.
        if (name_.empty())
            name_ = child->description();
        if (auto* macro = dynamic_cast<MacroCommand*>(child.get())) {
            for (auto& grandChild : macro->children_)
                children_.push_back(std::move(grandChild));
            child.reset();
        } else {
            children_.push_back(std::move(child));
        }
    }
    return true;
}

// Goes from the last child to the first, the later command absorbing the earlier one. With A, B,
// C, if C takes B but not A, then A becomes the next absorber and A, C remain. Absorbed slots stay
// null until the end so that the indexes hold.
bool MacroCommand::mergePass()
{
    bool merged = false;
    Command* absorber = children_.back().get();
    for (std::size_t i = children_.size() - 1; i-- > 0;) {
        if (absorber->merge(*children_[i])) {
            children_[i].reset();
            merged = true;
        } else {
            absorber = children_[i].get();
        }
    }
    if (merged)
        children_.erase(std::remove(children_.begin(), children_.end(), nullptr), children_.end());
    return merged;
}

// ---------------------------------------------------------------------------
// UndoHandler defaults
// ---------------------------------------------------------------------------

bool UndoHandler::openPriorUndoMacro()
{
    return false;
}

void UndoHandler::setPosition(int)
{
    throw InternalException("UndoHandler: Unsupported operation");
}

int UndoHandler::position() const
{
    return 0;
}

void UndoHandler::combineUndo(int, const String&)
{
    throw InternalException("UndoHandler: Unsupported operation");
}

// ---------------------------------------------------------------------------
// CommandHistory
// ---------------------------------------------------------------------------

class CommandHistory::NotifyScope
{
public:
    explicit NotifyScope(CommandHistory& history) : history_(history)
    {
        history_.beginNotifyScope();
    }
    ~NotifyScope() { history_.endNotifyScope(); }
    NotifyScope(const NotifyScope&) = delete;
    NotifyScope& operator=(const NotifyScope&) = delete;

private:
    CommandHistory& history_;
};

namespace {

// Sets a flag for its scope and restores the previous value, also when an
// exception leaves the scope.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool saved_;
};

} // namespace

CommandHistory::CommandHistory() : originalStateText_(translate("Original State")) {}

CommandHistory::~CommandHistory()
{
    // The steps from the last backwards, before the signals and texts.
    while (!entries_.empty())
        entries_.pop_back();
}

CommandHistory& CommandHistory::instance()
{
    static CommandHistory history;
    return history;
}

void CommandHistory::addListener(UndoListener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void CommandHistory::removeListener(UndoListener* listener)
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    // Erasing during a call would shift the next listener into this slot and the loop would skip
    // it; callListeners() clears the null slots afterwards.
    if (callingListeners_)
        *it = nullptr;
    else
        listeners_.erase(it);
}

void CommandHistory::callListeners(bool begins)
{
    // A listener that changes the history from historyChangeEnded() leads back here, as the depth
    // is 0 again by then. Only the outermost call removes slots, or the outer loop would lose its
    // place.
    const bool outer = !callingListeners_;
    {
        FlagScope calling(callingListeners_);
        // By index: listeners may add others, which are called too.
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            if (UndoListener* listener = listeners_[i]) {
                if (begins)
                    listener->historyChangeBegins();
                else
                    listener->historyChangeEnded();
            }
        }
    }
    if (outer)
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr),
                         listeners_.end());
}

void CommandHistory::beginNotifyScope()
{
    if (notifyDepth_++ == 0)
        callListeners(true);
}

void CommandHistory::endNotifyScope()
{
    if (notifyDepth_ == 0)
        throw InternalException("Mismatched korr::CommandHistory beginNotifyScope/endNotifyScope");
    if (--notifyDepth_ == 0)
        callListeners(false);
}

// While the flag is set, setPosition() does nothing, so a view that changes its selection during
// the reset does not move the history.
void CommandHistory::notifyReset()
{
    FlagScope notifying(notifying_);
    emitReset();
}

void CommandHistory::emitCurrentChanged()
{
    // Row and position are the same number, so a view that selects this row in answer asks
    // setPosition() for the current position, which does nothing.
    currentChanged.emit(ModelSelection(ModelIndex(position_, 0)));
}

bool CommandHistory::refusedWhileExecuting(const char* message) const
{
    if (!executing_)
        return false;
    if (strict_)
        throw std::domain_error(message);
    return true;
}

void CommandHistory::clear()
{
    NotifyScope scope(*this);
    while (!entries_.empty())
        entries_.pop_back();
    position_ = 0;
    // Position 0 now answers with the last serial given out. With five steps added and applied it
    // is 5 before and after, so clearing alone does not look like a change.
    clearedSerial_ = serialCounter_;
    notifyReset();
    emitCurrentChanged();
}

void CommandHistory::undo()
{
    if (isMacroOpen() || position_ <= 0)
        return;
    NotifyScope scope(*this);
    // Moved before the command runs: if undo() throws, the position stays lowered and no reset is
    // sent, but the scope still tells the listeners of the end.
    --position_;
    if (Command* command = entries_[static_cast<std::size_t>(position_)].command.get()) {
        FlagScope executing(executing_);
        command->undo();
    }
    notifyReset();
    emitCurrentChanged();
}

void CommandHistory::redo()
{
    if (isMacroOpen() || position_ >= stepCount())
        return;
    NotifyScope scope(*this);
    ++position_;
    if (Command* command = entries_[static_cast<std::size_t>(position_ - 1)].command.get()) {
        FlagScope executing(executing_);
        command->redo();
    }
    notifyReset();
    emitCurrentChanged();
}

// Only stores the command and never runs it, so its effect has to be in place already. A refused
// command is destroyed.
void CommandHistory::add(std::unique_ptr<Command> command)
{
    if (!command || refusedWhileExecuting("Cannot add undo command whilst executing commands"))
        return;
    if (isMacroOpen()) {
        openMacros_.back()->add(std::move(command));
        return;
    }
    // Filling the empty step keeps its serial, and the steps that can be redone stay.
    if (position_ > 0 && !entries_[static_cast<std::size_t>(position_ - 1)].command) {
        // The step lent out by openPriorUndoMacro comes back.
        entries_[static_cast<std::size_t>(position_ - 1)].command = std::move(command);
        return;
    }
    NotifyScope scope(*this);
    // The new step has to land at index position_: with five steps and position 3, the last two go
    // and the new one becomes the fourth.
    discardRedo();
    entries_.push_back(Entry{std::move(command), ++serialCounter_});
    ++position_;
    notifyReset();
    emitCurrentChanged();
}

void CommandHistory::beginMacro(std::unique_ptr<MacroCommand> macro)
{
    if (!macro || refusedWhileExecuting("Cannot begin undo macro whilst executing commands"))
        return;
    for (const auto& open : openMacros_) {
        if (open.get() == macro.get()) {
            // Owned by the stack already: do not delete it a second time.
            (void)macro.release();
            throw std::domain_error("Macro is already in macros vector");
        }
    }
    openMacros_.push_back(std::move(macro));
}

void CommandHistory::beginMacro(const String& name)
{
    beginMacro(std::make_unique<MacroCommand>(name));
}

void CommandHistory::endMacro(const String& name)
{
    // Returns quietly even in strict mode, where endMacro() without a name would throw.
    if (executing_)
        return;
    if (isMacroOpen())
        openMacros_.back()->setName(name);
    endMacro();
}

void CommandHistory::endMacro()
{
    if (refusedWhileExecuting("Cannot end undo macro whilst executing commands") || !isMacroOpen())
        return;
    std::unique_ptr<MacroCommand> macro = std::move(openMacros_.back());
    // Taken off the stack first, or add() would put the macro into the open one, which is itself.
    // An empty macro leaves no step.
    openMacros_.pop_back();
    if (!macro->isEmpty()) {
        macro->compact();
        if (isMacroOpen())
            openMacros_.back()->add(std::move(macro));
        else
            add(std::move(macro));
    }
    notifyReset();
}

// Reopens the last applied step if it is a macro. Its entry stays in the list without a command,
// holding the place until endMacro() hands the macro to add().
bool CommandHistory::openPriorUndoMacro()
{
    if (refusedWhileExecuting("Cannot openPriorUndoMacro whilst executing commands") ||
        isMacroOpen() || position_ <= 0)
        return false;
    Entry& entry = entries_[static_cast<std::size_t>(position_ - 1)];
    auto* macro = dynamic_cast<MacroCommand*>(entry.command.get());
    if (!macro)
        return false;
    (void)entry.command.release();
    openMacros_.emplace_back(macro);
    return true;
}

void CommandHistory::setPosition(int n)
{
    if (notifying_ || n == position_)
        return;
    if (isMacroOpen())
        throw Exception(
            String(translate("Undo Macro not closed: %1")).arg(openMacros_.back()->description()));
    // The outer scope joins the single steps into one begin and one end for the listeners; each
    // step still sends its own reset.
    NotifyScope scope(*this);
    while (position_ < n && canRedo())
        redo();
    while (position_ > n && canUndo())
        undo();
}

void CommandHistory::discardRedo()
{
    if (stepCount() <= position_)
        return;
    NotifyScope scope(*this);
    while (stepCount() > position_)
        entries_.pop_back();
}

// Folds the steps from index up to the position into one. With five steps, position 4 and index 1,
// the fifth is dropped, the second to fourth become one macro, and the position is 2.
void CommandHistory::combineUndo(int index, const String& name)
{
    if (index < 0 || index >= position_)
        throw InternalException("CommandHistory::combineUndo: invalid index");
    {
        NotifyScope scope(*this);
        discardRedo();
        auto macro = std::make_unique<MacroCommand>(name);
        MacroCommand* combined = macro.get();
        for (int i = index; i < position_; ++i)
            macro->add(std::move(entries_[static_cast<std::size_t>(i)].command));
        entries_[static_cast<std::size_t>(index)].command = std::move(macro);
        position_ = index + 1;
        while (stepCount() > position_)
            entries_.pop_back();
        combined->compact();
    }
    // Sent after the scope has closed, so here the listeners hear the end before the reset goes
    // out.
    notifyReset();
    emitCurrentChanged();
}

// Serials are not reused: after steps 1, 2, 3, undoing one gives 2, and a new command then gives
// 4.
std::uint64_t CommandHistory::currentSerial() const
{
    if (position_ == 0)
        return clearedSerial_;
    return entries_[static_cast<std::size_t>(position_ - 1)].serial;
}

void CommandHistory::selectionChanged(const ModelSelection& selection)
{
    if (!selection.isEmpty())
        setPosition(selection.first().row());
}

int CommandHistory::rowCount(const ModelIndex& parent) const
{
    return parent.isRoot() ? stepCount() + 1 : 0;
}

String CommandHistory::text(const ModelIndex& index, int role) const
{
    if (role != DisplayRole && role != SecondTextRole)
        return String();
    const int row = index.row();
    if (row == 0)
        return originalStateText_;
    if (row < 0 || row > stepCount())
        return String();
    // Row 1 is entry 0, as row 0 is the original state. A step lent out as an open macro has no
    // command and shows no text.
    const Command* command = entries_[static_cast<std::size_t>(row - 1)].command.get();
    return command ? command->description() : String();
}

ModelFlags CommandHistory::flags(const ModelIndex& index) const
{
    if (index.row() < 0 || index.row() > stepCount())
        return ModelFlags();
    return ModelFlags::fromBits(5);
}

} // namespace korr
