#include "core/models/model/CommandHistory.h"

#include "core/foundation/base/Exception.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korr;

namespace {

using Log = std::vector<std::string>;

// Appends "redo X" / "undo X" to a shared log.
class Step : public Command
{
public:
    Step(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void redo() override { log_.push_back("redo " + name_); }
    void undo() override { log_.push_back("undo " + name_); }
    String description() const override { return String(name_); }

protected:
    Log& log_;
    std::string name_;
};

// Absorbs an earlier Typing command by taking over its text.
class Typing : public Step
{
public:
    using Step::Step;
    bool merge(Command& earlier) override
    {
        auto* typing = dynamic_cast<Typing*>(&earlier);
        if (!typing)
            return false;
        name_ = typing->name_ + name_;
        return true;
    }
};

class Throwing : public Step
{
public:
    using Step::Step;
    void undo() override { throw std::runtime_error("undo failed"); }
};

struct Fixture : ::testing::Test
{
    std::unique_ptr<Command> step(const char* name) { return std::make_unique<Step>(log, name); }
    std::unique_ptr<Command> typing(const char* name)
    {
        return std::make_unique<Typing>(log, name);
    }
    std::vector<std::string> rows() const
    {
        std::vector<std::string> out;
        for (int r = 0; r < history.rowCount(); ++r)
            out.push_back(history.text(ModelIndex(r, 0), DisplayRole).ToStdString());
        return out;
    }

    Log log;
    CommandHistory history;
};

using Rows = std::vector<std::string>;

struct Listener : UndoListener
{
    void historyChangeBegins() override { events.push_back("begin"); }
    void historyChangeEnded() override { events.push_back("end"); }
    std::vector<std::string> events;
};

} // namespace

using CommandHistoryTest = Fixture;

TEST_F(CommandHistoryTest, NewHistory)
{
    EXPECT_EQ(rows(), Rows{"Original State"});
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.currentSerial(), 0u);
    EXPECT_EQ(history.flags(ModelIndex(0, 0)).bits(), 5u);
    EXPECT_EQ(history.flags(ModelIndex(1, 0)).bits(), 0u);
    EXPECT_EQ(history.text(ModelIndex(0, 0), HintRole), "");
}

TEST_F(CommandHistoryTest, UndoRedoAndDiscardingRedo)
{
    std::vector<int> current;
    history.currentChanged.connect(
        [&](const ModelSelection& s) { current.push_back(s.at(0).row()); });
    history.add(step("A"));
    history.add(step("B"));
    history.undo();
    EXPECT_EQ(history.position(), 1);
    EXPECT_EQ(history.rowCount(), 3);
    EXPECT_TRUE(history.canRedo());
    history.redo();
    history.redo(); // nothing left to redo
    history.undo();
    history.add(step("C"));
    EXPECT_EQ(rows(), (Rows{"Original State", "A", "C"}));
    EXPECT_EQ(log, (Log{"undo B", "redo B", "undo B"}));
    EXPECT_EQ(current, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    // B's serial was used: C gets the next one.
    EXPECT_EQ(history.currentSerial(), 3u);
    history.undo();
    EXPECT_EQ(history.currentSerial(), 1u);
}

TEST_F(CommandHistoryTest, CurrentSerialAfterClear)
{
    history.add(step("A"));
    history.add(step("B"));
    history.add(step("C"));
    history.undo();
    history.clear();
    EXPECT_EQ(rows(), Rows{"Original State"});
    EXPECT_EQ(history.position(), 0);
    EXPECT_EQ(history.currentSerial(), 3u);
    history.add(step("D"));
    EXPECT_EQ(history.currentSerial(), 4u);
    history.undo();
    EXPECT_EQ(history.currentSerial(), 3u);
}

TEST_F(CommandHistoryTest, SetPosition)
{
    history.add(step("A"));
    history.add(step("B"));
    history.add(step("C"));
    Listener listener;
    history.addListener(&listener);
    history.setPosition(0);
    EXPECT_EQ(log, (Log{"undo C", "undo B", "undo A"}));
    // One change for the whole move.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin", "end"}));
    log.clear();
    history.setPosition(99); // as far as there are steps
    EXPECT_EQ(history.position(), 3);
    history.selectionChanged(ModelSelection(ModelIndex(1, 0)));
    EXPECT_EQ(history.position(), 1);
    history.selectionChanged(ModelSelection());
    EXPECT_EQ(history.position(), 1);

    history.beginMacro("Paste");
    try {
        history.setPosition(0);
        FAIL() << "setPosition with an open macro must throw";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Undo Macro not closed: Paste");
    }
    EXPECT_EQ(history.position(), 1);
}

TEST_F(CommandHistoryTest, MacrosBecomeOneStep)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> steps;
        const char* description;
    } cases[] = {
        {"Paste", {"A", "B"}, "Paste"},
        {"", {"A", "B"}, "A, B"},
        {"", {"A", "B", "C"}, "A, B, ..."},
        {"", {"A"}, "A"},
    };
    for (const Case& c : cases) {
        CommandHistory h;
        h.beginMacro(c.name);
        EXPECT_TRUE(h.isMacroOpen());
        for (const char* s : c.steps)
            h.add(step(s));
        EXPECT_EQ(h.rowCount(), 1);
        h.endMacro();
        EXPECT_FALSE(h.isMacroOpen());
        ASSERT_EQ(h.rowCount(), 2) << c.description;
        EXPECT_EQ(h.text(ModelIndex(1, 0), DisplayRole), c.description);
    }

    log.clear();
    history.beginMacro("Fill");
    history.add(step("A"));
    history.add(step("B"));
    history.endMacro("Fill cells");
    EXPECT_EQ(rows(), (Rows{"Original State", "Fill cells"}));
    history.undo();
    history.redo();
    EXPECT_EQ(log, (Log{"undo B", "undo A", "redo A", "redo B"}));

    // A macro that received nothing leaves no step, but resets the views.
    int resets = 0;
    history.changed.connect([&] { ++resets; });
    history.beginMacro("Nothing");
    history.endMacro();
    EXPECT_EQ(history.rowCount(), 2);
    EXPECT_EQ(resets, 1);
}

TEST_F(CommandHistoryTest, NestedMacrosFlattenAndMerge)
{
    history.beginMacro("Outer");
    history.add(step("A"));
    history.beginMacro("Inner");
    history.add(typing("x"));
    history.add(typing("y"));
    history.endMacro(); // Inner: x and y merge into one
    history.add(typing("z"));
    history.endMacro();
    ASSERT_EQ(history.rowCount(), 2);
    history.undo();
    // Outer holds A and the inner macro's children; z then absorbed xy.
    EXPECT_EQ(log, (Log{"undo xyz", "undo A"}));
    EXPECT_EQ(history.text(ModelIndex(1, 0), DisplayRole), "Outer");
}

TEST(MacroCommand, Compaction)
{
    Log log;
    auto step = [&](const char* n) { return std::make_unique<Step>(log, n); };
    auto typing = [&](const char* n) { return std::make_unique<Typing>(log, n); };
    auto describe = [](const MacroCommand& m) {
        std::string out;
        for (const auto& c : m.children())
            out += "[" + c->description().ToStdString() + "]";
        return out;
    };

    // Unnamed: takes the first child's description while flattening.
    MacroCommand unnamed;
    auto inner = std::make_unique<MacroCommand>("Inner");
    inner->add(typing("a"));
    inner->add(typing("b"));
    unnamed.add(std::move(inner));
    unnamed.add(typing("c"));
    unnamed.add(step("S"));
    unnamed.add(typing("d"));
    unnamed.compact();
    EXPECT_EQ(unnamed.name(), "Inner");
    EXPECT_EQ(describe(unnamed), "[abc][S][d]");

    // A plain macro absorbs an earlier plain macro; a subclass does not.
    struct Special : MacroCommand
    {};
    MacroCommand later;
    later.add(step("L"));
    MacroCommand earlier;
    earlier.add(step("E"));
    Special special;
    EXPECT_FALSE(later.merge(special));
    EXPECT_TRUE(later.merge(earlier));
    EXPECT_TRUE(earlier.isEmpty());
    EXPECT_EQ(describe(later), "[E][L]");

    // Flattening goes one level per round and stops when nothing merges.
    MacroCommand deep("Deep");
    auto middle = std::make_unique<MacroCommand>("Middle");
    auto bottom = std::make_unique<MacroCommand>("Bottom");
    bottom->add(step("x"));
    middle->add(std::move(bottom));
    deep.add(std::move(middle));
    deep.compact();
    EXPECT_EQ(describe(deep), "[Bottom]");

    const Command* s = deep.children()[0].get();
    deep.remove(s);
    EXPECT_TRUE(deep.isEmpty());
}

TEST_F(CommandHistoryTest, CombineUndo)
{
    for (const char* s : {"A", "B", "C", "D", "E"})
        history.add(step(s));
    history.undo(); // E can be redone
    std::vector<int> current;
    history.currentChanged.connect(
        [&](const ModelSelection& sel) { current.push_back(sel.at(0).row()); });
    const std::uint64_t serialOfB = [&] {
        history.setPosition(2);
        const auto serial = history.currentSerial();
        history.setPosition(4);
        return serial;
    }();
    current.clear();
    history.combineUndo(1, "Edit");
    EXPECT_EQ(rows(), (Rows{"Original State", "A", "Edit"}));
    EXPECT_EQ(history.position(), 2);
    EXPECT_EQ(history.currentSerial(), serialOfB);
    EXPECT_EQ(current, (std::vector<int>{2}));
    log.clear();
    history.undo();
    EXPECT_EQ(log, (Log{"undo D", "undo C", "undo B"}));

    for (int index : {1, 5, -1}) {
        try {
            history.combineUndo(index, "X");
            FAIL() << index;
        } catch (const InternalException& e) {
            EXPECT_EQ(e.message(), "CommandHistory::combineUndo: invalid index");
        }
    }
}

TEST_F(CommandHistoryTest, CombineUndoMergesAndFlattens)
{
    history.add(typing("a"));
    history.add(typing("b"));
    history.beginMacro("M");
    history.add(typing("c"));
    history.add(step("S"));
    history.endMacro();
    history.combineUndo(0, "");
    ASSERT_EQ(rows(), (Rows{"Original State", "a"}));
    history.undo();
    EXPECT_EQ(log, (Log{"undo S", "undo abc"}));
}

TEST_F(CommandHistoryTest, OpenPriorUndoMacro)
{
    EXPECT_FALSE(history.openPriorUndoMacro());
    history.add(step("A"));
    EXPECT_FALSE(history.openPriorUndoMacro()); // not a macro
    history.beginMacro("Typing");
    history.add(step("t1"));
    history.endMacro();
    EXPECT_TRUE(history.openPriorUndoMacro());
    EXPECT_TRUE(history.isMacroOpen());
    history.add(step("t2"));
    history.undo(); // refused while the macro is open
    EXPECT_TRUE(log.empty());
    history.endMacro();
    EXPECT_EQ(rows(), (Rows{"Original State", "A", "Typing"}));
    EXPECT_EQ(history.currentSerial(), 2u);
    history.undo();
    EXPECT_EQ(log, (Log{"undo t2", "undo t1"}));
}

TEST_F(CommandHistoryTest, MisuseWhileExecuting)
{
    // A command that edits the history while it is undone.
    class Meddler : public Command
    {
    public:
        Meddler(CommandHistory& h, Log& log, bool& threw) : h_(h), log_(log), threw_(threw) {}
        void redo() override {}
        void undo() override
        {
            try {
                h_.add(std::make_unique<Step>(log_, "late"));
                h_.beginMacro("late");
                h_.endMacro();
                h_.endMacro("late");
                log_.push_back(h_.openPriorUndoMacro() ? "reopened" : "not reopened");
            } catch (const std::domain_error& e) {
                log_.push_back(e.what());
                threw_ = true;
            }
        }
        String description() const override { return "meddler"; }

    private:
        CommandHistory& h_;
        Log& log_;
        bool& threw_;
    };
    bool threw = false;
    history.add(std::make_unique<Meddler>(history, log, threw));
    history.undo();
    EXPECT_FALSE(threw);
    EXPECT_EQ(log, Log{"not reopened"});
    EXPECT_EQ(history.rowCount(), 2);
    EXPECT_FALSE(history.isMacroOpen());

    log.clear();
    history.setStrict(true);
    history.redo();
    history.undo();
    EXPECT_TRUE(threw);
    EXPECT_EQ(log, Log{"Cannot add undo command whilst executing commands"});
    EXPECT_FALSE(history.isExecuting());
}

TEST_F(CommandHistoryTest, MacroTwiceOnTheStack)
{
    auto macro = std::make_unique<MacroCommand>("M");
    MacroCommand* raw = macro.get();
    history.beginMacro(std::move(macro));
    try {
        history.beginMacro(std::unique_ptr<MacroCommand>(raw));
        FAIL();
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "Macro is already in macros vector");
    }
    history.endMacro();
    EXPECT_FALSE(history.isMacroOpen());
}

TEST_F(CommandHistoryTest, AThrowingUndoLeavesTheHistoryConsistent)
{
    history.add(step("A"));
    history.add(std::make_unique<Throwing>(log, "T"));
    Listener listener;
    history.addListener(&listener);
    EXPECT_THROW(history.undo(), std::runtime_error);
    EXPECT_EQ(history.position(), 1);
    EXPECT_FALSE(history.isExecuting());
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin", "end"}));
    history.undo();
    EXPECT_EQ(log, Log{"undo A"});
}

TEST_F(CommandHistoryTest, ListenersAndNotifyScopes)
{
    Listener first, second;
    history.addListener(&first);
    history.addListener(&first);
    // The first listener removes the second while they are being called.
    struct Remover : UndoListener
    {
        CommandHistory* history;
        UndoListener* victim;
        void historyChangeBegins() override { history->removeListener(victim); }
        void historyChangeEnded() override {}
    } remover;
    remover.history = &history;
    remover.victim = &second;
    history.addListener(&remover);
    history.addListener(&second);
    history.add(step("A"));
    EXPECT_EQ(first.events, (std::vector<std::string>{"begin", "end"}));
    EXPECT_TRUE(second.events.empty());

    history.beginNotifyScope();
    history.beginNotifyScope();
    history.endNotifyScope();
    EXPECT_EQ(first.events.size(), 3u);
    history.endNotifyScope();
    EXPECT_EQ(first.events.size(), 4u);
    try {
        history.endNotifyScope();
        FAIL();
    } catch (const InternalException& e) {
        EXPECT_EQ(e.message(), "Mismatched korr::CommandHistory beginNotifyScope/endNotifyScope");
    }
    history.removeListener(&first);
    history.removeListener(&remover);
    history.undo();
    EXPECT_EQ(first.events.size(), 4u);
}

TEST(UndoHandler, Defaults)
{
    struct Minimal : UndoHandler
    {
        void addListener(UndoListener*) override {}
        void removeListener(UndoListener*) override {}
        void clear() override {}
        void undo() override {}
        void redo() override {}
        void add(std::unique_ptr<Command>) override {}
        void beginMacro(std::unique_ptr<MacroCommand>) override {}
        void beginMacro(const String&) override {}
        void endMacro(const String&) override {}
        void endMacro() override {}
        bool isMacroOpen() const override { return false; }
        bool isExecuting() const override { return false; }
        void discardRedo() override {}
        std::uint64_t currentSerial() const override { return 0; }
    } handler;
    EXPECT_FALSE(handler.openPriorUndoMacro());
    EXPECT_EQ(handler.position(), 0);
    EXPECT_THROW(handler.setPosition(1), InternalException);
    EXPECT_THROW(handler.combineUndo(0, "x"), InternalException);
}
