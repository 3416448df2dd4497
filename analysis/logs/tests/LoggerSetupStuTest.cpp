/*
 * Checks how a LoggerSetupStu keeps its store, its input lists and its derived information in step
 * while setups are created, edited, extracted, cloned and saved. The fixture wires a fresh setup
 * to a FakeContent, which records the types it is asked for and adds one recognisable input. Tests
 * that want no default content call newSetup(99), which yields an empty type 25 store, and add
 * channels built by the helper functions. Results are mostly compared as lists of channel names,
 * so order and duplicates count as well as membership.
 */
#include "analysis/logs/LoggerSetupStu.h"

#include "analysis/logs/LogNotes.h"
#include "analysis/logs/SetupAccessList.h"
#include "analysis/logs/StfFile.h"
#include "analysis/logs/StfFormat.h"
#include "analysis/logs/testsupport/StfBuilder.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "testing/PathText.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace lumo {
namespace {

using Fields = LogChannelInfoFields;

// Records what it was asked for and adds one input named after the type.
class FakeContent : public LoggerSetupContent
{
public:
    // Calls back into the setup that asked for it, so setSetupType and addInput must work while
    // newSetup or createFrom is still under way. The marker's kind 1 is serial in type 25, which
    // is why later tests find "Default 25" ahead of their own serial inputs.
    void fill(LoggerSetupStu& setup, std::uint16_t type) override
    {
        asked.push_back(type);
        setup.setSetupType(type);
        LogChannelInfoPtr marker = LogChannelInfo::create();
        marker->name = korr::String::Format(wxT("Default %u"), unsigned(type));
        marker->sourceKind = 1;
        setup.addInput(marker);
    }
    std::vector<std::uint16_t> asked;
};

LogChannelInfoPtr input(const char* name, std::uint32_t kind, std::uint32_t flags = 0)
{
    LogChannelInfoPtr c = LogChannelInfo::create();
    c->name = korr::String(name);
    c->sourceKind = kind;
    c->flags |= flags;
    return c;
}

LogChannelInfoPtr logged(const char* name, const LogChannelInfoPtr& source, const LogRate& rate)
{
    LogChannelInfoPtr c = LogChannelInfo::create();
    c->name = korr::String(name);
    c->setSource(source);
    c->setRate(rate);
    return c;
}

// The interval is a fraction of a second: ms(10) is 10/1000, and ms(1) means 1000 samples a
// second.
LogRate ms(std::int64_t n)
{
    return LogRate(LogRate::Fixed, korr::RationalS64{n, 1000});
}

std::vector<std::string> names(const LogChannelList& list)
{
    std::vector<std::string> out;
    for (const LogChannelInfoPtr& c : list.items())
        out.push_back(c->name.utf8_string());
    return out;
}

class LoggerSetupStuTest : public ::testing::Test
{
protected:
    LoggerSetupStuTest() { setup->setContent(content); }

    // The names of the lists, other than the list of all inputs, that hold
    // the channel.
    std::vector<std::string> listsHolding(const LogChannelInfo* c)
    {
        // The map is walked in key order, so the result is sorted by these short names and not in
        // the order written here. The lists and groups of a single bus are not looked at.
        const std::map<std::string, LogChannelList*> lists = {
            {"can", &setup->canInputs()},           {"xcp", &setup->xcpInputs()},
            {"ccp", &setup->ccpInputs()},           {"serial", &setup->serialInputs()},
            {"analogue", &setup->analogueInputs()}, {"frequency", &setup->frequencyInputs()},
            {"internal", &setup->internalInputs()}, {"logcode", &setup->ecuLogCodeChannels()},
            {"kind253", &setup->kind253Channels()},
        };
        std::vector<std::string> out;
        for (const auto& [name, list] : lists)
            if (listHolds(*list, c))
                out.push_back(name);
        return out;
    }

    std::shared_ptr<FakeContent> content = std::make_shared<FakeContent>();
    korr::RCPtr<LoggerSetupStu> setup{new LoggerSetupStu()};
};

// Walks one setup through the types in turn. Type 26 is stored as 23, and the content is asked for
// 23, not 26. Types 7 and 99 fall back to a type 25 store but ask for no content, unlike a plain
// 25. Types 2, 14 and 15 keep their number and stay empty.
TEST_F(LoggerSetupStuTest, NewSetupsTakeTheirTypesContentAndRateModel)
{
    const struct
    {
        std::uint16_t type;
        std::uint16_t storeType;
        int contentAsked; // -1: not asked
        bool zr80;
    } cases[] = {
        {2, 2, -1, false},   {14, 14, -1, false}, {15, 15, -1, false}, {26, 23, 23, false},
        {23, 23, 23, false}, {25, 25, 25, false}, {3, 3, 3, false},    {32, 32, 32, true},
        {7, 25, -1, false},  {99, 25, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        content->asked.clear();
        setup->newSetup(c.type);
        EXPECT_EQ(setup->setupType(), c.storeType);
        if (c.contentAsked < 0) {
            EXPECT_TRUE(content->asked.empty());
            EXPECT_EQ(setup->inputCount(), 0u);
        } else {
            EXPECT_EQ(content->asked, std::vector<std::uint16_t>{std::uint16_t(c.contentAsked)});
            // One input, although earlier cases added theirs to the same setup: newSetup starts
            // again from an empty store.
            EXPECT_EQ(setup->allInputs().count(), 1);
        }
        ASSERT_NE(setup->logRateModel(), nullptr);
        EXPECT_EQ(dynamic_cast<LogRateModelZR80*>(setup->logRateModel()) != nullptr, c.zr80);
    }
}

// Shows which rule wins. Kinds 252 and 253 beat the flags: kind 252 with the CAN and XCP flags
// goes to logcode. Next come the flags, with XCP ahead of CAN when both are set. Without a flag,
// type and kind decide, so kind 1 is serial in type 25, CAN in type 21 and analogue in type 23.
// For type 3 the imported mark matters too: kind 0 is CAN normally but internal when imported.
TEST_F(LoggerSetupStuTest, InputsAreClassifiedByFlagsThenByTypeAndKind)
{
    const struct
    {
        std::uint16_t type;
        bool imported;
        std::uint32_t kind;
        std::uint32_t flags;
        std::vector<std::string> lists;
    } cases[] = {
        {25, false, 1, 0, {"serial"}},
        {25, false, 1, Fields::kCanInput, {"can"}},
        {25, false, 0, 0, {"can"}},
        {28, false, 3, 0, {"internal"}},
        {28, false, 5, 0, {"serial"}},
        {30, false, 6, 0, {"internal"}},
        {31, false, 1, 0, {"serial"}},
        {30, false, 2, 0, {}},
        {21, false, 1, 0, {"can"}},
        {21, false, 2, 0, {"analogue"}},
        {21, false, 4, 0, {}},
        {21, true, 2, 0, {"analogue"}},
        {23, false, 3, 0, {"can"}},
        {23, false, 1, 0, {"analogue"}},
        {23, false, 2, 0, {"frequency"}},
        {23, false, 5, 0, {"serial"}},
        {26, false, 2, 0, {"frequency"}},
        {29, false, 3, 0, {"internal"}},
        {29, false, 0, 0, {}},
        {3, false, 0, 0, {"can"}},
        {3, false, 2, 0, {"analogue"}},
        {3, false, 7, 0, {"frequency"}},
        {3, false, 3, 0, {"internal"}},
        {3, false, 4, 0, {"serial"}},
        {3, true, 0, 0, {"internal"}},
        {3, true, 5, 0, {"internal"}},
        {3, true, 5, Fields::kCanInput, {"can"}},
        {3, false, 252, Fields::kCanInput | Fields::kXcpInput, {"logcode"}},
        {25, true, 253, Fields::kCanInput, {"kind253"}},
        {3, false, 0, Fields::kXcpInput | Fields::kCanInput, {"xcp"}},
        {25, false, 1, Fields::kCcpInput, {"ccp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " imported " << c.imported
                                        << " kind " << c.kind << " flags " << c.flags);
        // Empties the store without asking for content. The type and the imported mark are then
        // set before addInput, because the choice of list depends on both.
        setup->newSetup(99);
        setup->setSetupType(c.type);
        setup->file()->setSourceFlags(false, c.imported, false);
        const LogChannelInfoPtr channel = input("x", c.kind, c.flags);
        setup->addInput(channel);
        // Holds for the cases with no list too, such as type 30 with kind 2: an input that fits
        // nowhere is still kept among all inputs.
        EXPECT_EQ(names(setup->allInputs()), std::vector<std::string>{"x"});
        EXPECT_EQ(listsHolding(channel.get()), c.lists);
    }
}

TEST_F(LoggerSetupStuTest, InputsJoinTheListsOfTheirBus)
{
    setup->newSetup(99);
    LogChannelInfoPtr can = input("can", 0, Fields::kCanInput);
    can->busIndex = 1;
    LogChannelInfoPtr strayBus = input("stray", 0, Fields::kCanInput);
    // Neither bus 0 nor bus 1 takes this input, yet it must still show in canInputs, which covers
    // CAN inputs whatever their bus index.
    strayBus->busIndex = 2;
    LogChannelInfoPtr xcp = input("xcp", 0, Fields::kXcpInput);
    xcp->sourceId = 0x321;
    xcp->masterCanId = 0x7E0;
    int listChanges = 0;
    setup->listsChanged.connect([&] { ++listChanges; });
    setup->addInput(can);
    setup->addInput(strayBus);
    EXPECT_GT(listChanges, 0);
    setup->addInput(xcp);
    // The groups of the buses rebuilt by newSetup announce their changes too.
    listChanges = 0;
    // Emitting the group signal by hand shows that the setup forwards it exactly once; a doubled
    // connection would count 2.
    setup->canBus(0).xcpGroups.changed.emit();
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(names(setup->canInputs()), (std::vector<std::string>{"can", "stray"}));
    EXPECT_EQ(names(setup->canBus(1).channels), std::vector<std::string>{"can"});
    EXPECT_EQ(setup->canBus(0).channels.count(), 0);
    ASSERT_EQ(setup->canBus(0).xcpGroups.groups().count(), 1);
    EXPECT_EQ(setup->canBus(0).xcpGroups.groups().at(0)->channels().count(), 1);

    // Removal takes the input out of every list and group; the group stays.
    setup->removeInput(xcp);
    setup->removeInput(can);
    EXPECT_EQ(setup->inputCount(), 1u);
    EXPECT_EQ(names(setup->allInputs()), std::vector<std::string>{"stray"});
    EXPECT_EQ(setup->xcpInputs().count(), 0);
    EXPECT_EQ(setup->canBus(1).channels.count(), 0);
    ASSERT_EQ(setup->canBus(0).xcpGroups.groups().count(), 1);
    EXPECT_EQ(setup->canBus(0).xcpGroups.groups().at(0)->channels().count(), 0);
}

// The first CCP input fixes the master identifier of its bus at 0x600, so one with 0x601 on the
// same bus is refused by an exception. The input must not be left half added, in the store but in
// no list or the reverse.
TEST_F(LoggerSetupStuTest, ARefusedMasterIdentifierLeavesStoreAndListsAlone)
{
    setup->newSetup(99);
    LogChannelInfoPtr first = input("first", 0, Fields::kCcpInput);
    first->masterCanId = 0x600;
    setup->addInput(first);
    LogChannelInfoPtr second = input("second", 0, Fields::kCcpInput);
    second->masterCanId = 0x601;
    EXPECT_THROW(setup->addInput(second), korr::Exception);
    EXPECT_EQ(setup->inputCount(), 1u);
    EXPECT_EQ(names(setup->allInputs()), std::vector<std::string>{"first"});
    EXPECT_EQ(names(setup->ccpInputs()), std::vector<std::string>{"first"});

    // On the other bus the list is a list of its own.
    second->busIndex = 1;
    setup->addInput(second);
    EXPECT_EQ(setup->canBus(1).ccpGroups.masterCanId(), 0x601u);
}

// Changing the protocol swaps the whole set of serial inputs: protocol 10 brings 100 of them and
// protocol 0 brings 28, numbered from 1. The hand-made "Old serial" goes with the first change,
// while the CAN input survives and accounts for the one extra in inputCount. Sending protocol 0
// twice must still leave 28, not 56.
TEST_F(LoggerSetupStuTest, ANewSerialProtocolReplacesTheSerialInputs)
{
    setup->newSetup(99); // a type 25 store
    setup->addInput(input("CAN", 0));
    setup->addInput(input("Old serial", 1));
    LoggerSettingsRecord config = setup->loggerConfig();
    const struct
    {
        std::uint8_t protocol;
        std::size_t serial;
    } steps[] = {{10, 100}, {0, 28}, {0, 28}};
    for (const auto& s : steps) {
        SCOPED_TRACE(int(s.protocol));
        config.serialProtocol = s.protocol;
        setup->setSerialConfig(config);
        EXPECT_EQ(setup->loggerConfig().serialProtocol, s.protocol);
        ASSERT_EQ(std::size_t(setup->serialInputs().count()), s.serial);
        EXPECT_EQ(setup->serialInputs().at(0)->name, korr::String("Serial 1"));
        EXPECT_EQ(setup->serialInputs().items().back()->name,
                  korr::String(korr::String::Format(wxT("Serial %zu"), s.serial)));
        EXPECT_EQ(setup->inputCount(), s.serial + 1);
        EXPECT_EQ(names(setup->canInputs()), std::vector<std::string>{"CAN"});
    }
}

// The marks are tried in a fixed order: ECU, then display, then imported, and the logger type name
// when none is set. An import path adds its bare file name on a second line; without the imported
// mark the path is ignored.
TEST_F(LoggerSetupStuTest, DescriptionNamesTheSource)
{
    const struct
    {
        bool ecu;
        bool imported;
        bool display;
        const char* importPath;
        korr::String text;
    } cases[] = {
        {true, true, true, "", korr::String("ECU: Unknown")},
        {false, true, true, "", korr::String("Display Logger")},
        {false, true, false, "/data/run 7.csv", korr::String("Imported Data\nrun 7.csv")},
        {false, true, false, "", korr::String("Imported Data")},
        {false, false, false, "/x", loggerTypeName(25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.utf8_string());
        setup->newSetup(99);
        setup->file()->setSourceFlags(c.ecu, c.imported, c.display);
        setup->file()->setImportPath(korr::String(c.importPath));
        EXPECT_EQ(setup->description(), c.text);
    }
}

// A notice is posted only on the step from up to date to stale. Reading mathInfo rebuilds the
// information and so arms the next notice; changes made while it is already stale stay silent.
// Delivery is separate: the slot runs when the queue emits, not when an input is added.
TEST_F(LoggerSetupStuTest, ABurstOfChangesPostsOneNotice)
{
    korr::MainThreadQueue& queue = korr::MainThreadQueue::instance();
    queue.open();
    // The queue is one shared instance, so anything still waiting in it is delivered before
    // counting starts.
    queue.emitQueuedSignals();
    int notices = 0;
    setup->mathInfoChanged.connect([&] { ++notices; });
    setup->newSetup(99);
    EXPECT_EQ(queue.waitingCount(), 0u); // still stale from construction
    const MathInfoPtr info = setup->mathInfo();
    ASSERT_TRUE(info);
    EXPECT_NE(info->findChannel(korr::String("Calculated Distance")), nullptr);

    setup->addInput(input("a", 1));
    setup->addInput(input("b", 1));
    setup->addSensor(korr::RCPtr<LogSensorInfo>(new LogSensorInfo()));
    EXPECT_EQ(queue.waitingCount(), 1u);
    queue.emitQueuedSignals();
    EXPECT_EQ(notices, 1);

    // Until the information is rebuilt, nothing more is posted.
    setup->addInput(input("c", 1));
    EXPECT_EQ(queue.waitingCount(), 0u);
    // The call rebuilds the information as a new object. Since info still holds the old one, its
    // address can't be reused and the two pointers must differ.
    EXPECT_NE(setup->mathInfo().get(), info.get());
    setup->addInput(input("d", 1));
    EXPECT_EQ(queue.waitingCount(), 1u);
    queue.emitQueuedSignals();
    EXPECT_EQ(notices, 2);
    queue.close();
}

// Input a feeds slow at 10 ms and, through slow, fast at 1 ms. Only the faster one counts, giving
// 1000 for type 3; adding both would give 1100. Types 25 and 31 give 2000 for the same channels.
// Input b has only a channel that is off and c has none, so neither contributes.
TEST_F(LoggerSetupStuTest, DataRateTakesTheFastestRateDerivedFromEachInput)
{
    setup->newSetup(99);
    const LogChannelInfoPtr a = input("a", 1);
    a->singleByte = true;
    const LogChannelInfoPtr b = input("b", 1);
    const LogChannelInfoPtr c = input("c", 1);
    for (const auto& in : {a, b, c})
        setup->addInput(in);
    const LogChannelInfoPtr slow = logged("slow", a, ms(10));
    const LogChannelInfoPtr fast = logged("fast", slow, ms(1)); // derived through `slow`
    const LogChannelInfoPtr off = logged("off", b, LogRate(LogRate::Off, korr::RationalS64{1, 1}));
    // Two logged channels that derive from each other and from no input.
    const LogChannelInfoPtr loopA = logged("loop a", nullptr, ms(1));
    const LogChannelInfoPtr loopB = logged("loop b", loopA, ms(1));
    // Closes the loop, which is possible only once both channels exist. A search for the source
    // that stopped only at an input or at null would never finish here.
    loopA->setSource(loopB);
    for (const auto& out : {slow, fast, off, loopA, loopB})
        setup->addLoggedChannel(out);
    EXPECT_EQ(setup->loggedChannels().count(), 5);

    const struct
    {
        std::uint16_t type;
        double rate;
    } cases[] = {{25, 2000.0}, {31, 2000.0}, {3, 1000.0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.type);
        setup->setSetupType(t.type);
        EXPECT_DOUBLE_EQ(setup->dataRate(), t.rate);
    }
    EXPECT_EQ(setup->reservedSize(), 0u);
    setup->setSetupType(30);
    EXPECT_EQ(setup->reservedSize(), 4096u);
}

// A free name comes back unchanged. With Speed and Speed.1 both logged, the counter passes 1 and
// stops at the first free number, 2.
TEST_F(LoggerSetupStuTest, LoggedNamesAreMadeUnique)
{
    setup->newSetup(99);
    EXPECT_EQ(setup->uniqueLoggedName(korr::String("Speed")), korr::String("Speed"));
    setup->addLoggedChannel(logged("Speed", nullptr, ms(1)));
    setup->addLoggedChannel(logged("Speed.1", nullptr, ms(1)));
    EXPECT_EQ(setup->uniqueLoggedName(korr::String("Speed")), korr::String("Speed.2"));
}

// The fake content does not supply "Status", so it comes from the setup itself. rebuildLists meets
// a store that already holds it and must not add another, or the input would multiply with each
// rebuild.
TEST_F(LoggerSetupStuTest, RQ3SetupsGetTheirStatusInputOnce)
{
    for (std::uint16_t type : {30, 31}) {
        SCOPED_TRACE(type);
        setup->newSetup(type);
        EXPECT_EQ(names(setup->internalInputs()), std::vector<std::string>{"Status"});
        setup->rebuildLists();
        EXPECT_EQ(names(setup->internalInputs()), std::vector<std::string>{"Status"});
        EXPECT_EQ(setup->inputCount(), 2u); // the content's input and "Status"
    }
}

// Reads one setup's store into a second setup and then clones that one. The copy has the fake
// content as well, yet "Default 25" appears once: the extracted inputs replace the default ones
// instead of joining them.
TEST_F(LoggerSetupStuTest, CreateFromAndCloneShowTheExtractedSetup)
{
    setup->newSetup(25);
    setup->addInput(input("Edited", 1));
    setup->addLoggedChannel(logged("Logged", nullptr, ms(5)));
    setup->setSetupText(korr::String("the setup text"));

    korr::RCPtr<LoggerSetupStu> copy(new LoggerSetupStu());
    copy->setContent(content);
    ASSERT_TRUE(copy->createFrom(*setup->file()));
    EXPECT_EQ(copy->setupType(), 25);
    EXPECT_EQ(names(copy->serialInputs()), (std::vector<std::string>{"Default 25", "Edited"}));
    EXPECT_EQ(names(copy->loggedChannels()), std::vector<std::string>{"Logged"});
    EXPECT_EQ(copy->setupText(), korr::String("the setup text"));

    const korr::RCPtr<LoggerSetup> cloned = copy->clone();
    auto* clone = dynamic_cast<LoggerSetupStu*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(names(clone->serialInputs()), (std::vector<std::string>{"Default 25", "Edited"}));
    EXPECT_EQ(names(clone->loggedChannels()), std::vector<std::string>{"Logged"});
    // The clone keeps a rate model of its own, a copy of the source's: the
    // data rate and the rate lists of a cloned setup work like the source's.
    ASSERT_NE(clone->logRateModel(), nullptr);
    // typeid on a dereferenced null pointer throws, so both models are checked first.
    ASSERT_NE(copy->logRateModel(), nullptr);
    EXPECT_NE(clone->logRateModel(), copy->logRateModel());
    EXPECT_EQ(typeid(*clone->logRateModel()), typeid(*copy->logRateModel()));
    EXPECT_EQ(clone->logRateModel()->count(), 18);
    EXPECT_EQ(clone->logRateModel()->count(), copy->logRateModel()->count());
    EXPECT_EQ(clone->dataRate(), copy->dataRate());
    // Releases the source while the clone lives on; a model merely borrowed from the source would
    // be gone by the next line.
    copy.reset();
    EXPECT_EQ(clone->logRateModel()->count(), 18) << "outlives its source";
}

// The functions of the math language go with the setup: to every store it
// makes, to its math information and to its clones.
TEST_F(LoggerSetupStuTest, TheMathFunctionsReachItsStoresItsInformationAndItsClones)
{
    // One shared object is passed along, and the mathHooks checks compare pointers, so a copy of
    // the functions would not pass.
    auto math = std::make_shared<MathHooks>();
    math->appendBuiltinSymbols = [](std::vector<MathConstant>& symbols) {
        symbols.push_back({"PI", MathValue::ofReal(3.141592653589793), ""});
    };
    korr::RCPtr<LoggerSetupStu> withMath(new LoggerSetupStu(math));
    withMath->setContent(content);
    EXPECT_NE(withMath->mathInfo()->findSymbol("PI"), nullptr) << "before any store";
    withMath->newSetup(25);
    ASSERT_NE(withMath->file(), nullptr);
    EXPECT_EQ(withMath->file()->mathHooks(), math);
    EXPECT_NE(withMath->mathInfo()->findSymbol("PI"), nullptr);

    const korr::RCPtr<LoggerSetup> cloned = withMath->clone();
    auto* clone = dynamic_cast<LoggerSetupStu*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->file()->mathHooks(), math);
    EXPECT_NE(clone->mathInfo()->findSymbol("PI"), nullptr);

    // The fixture's setup was built without functions, which shows that PI comes from the hook and
    // not from a fixed table.
    setup->newSetup(25);
    EXPECT_EQ(setup->file()->mathHooks(), nullptr);
    EXPECT_EQ(setup->mathInfo()->findSymbol("PI"), nullptr) << "a setup made without them";
}

// Builds a type 28 log whose access list gives the extraction right to Engineers, a group with a
// password, and only the viewing right to everyone. Opened without a login, the file does not
// grant extraction. createFrom then returns false but does not leave the setup empty: it takes the
// source's type and the default content for it.
TEST_F(LoggerSetupStuTest, WithoutTheExtractionRightTheDefaultContentStays)
{
    test::StfBuilder builder(28);
    builder.runTime(100);
    test::StfItemBuilder acl = builder.root().child(TID_ACL);
    acl.set<std::uint16_t>(VID_ACL_RESERVED, 0).set<std::uint16_t>(VID_ACL_VERSION, 0);
    test::StfItemBuilder engineers = acl.child(TID_ACL_GROUP);
    engineers.utf8(VID_ACL_NAME, "Engineers").utf8(VID_ACL_PASSWORD, "0$salt$digest");
    engineers.child(TID_ACL_RIGHT)
        .utf8(VID_ACL_NAME, kRightExtractSetup)
        .set<std::uint8_t>(VID_ACL_FLAG, 1);
    test::StfItemBuilder everyone = acl.child(TID_ACL_GROUP);
    everyone.utf8(VID_ACL_NAME, kEveryoneGroup);
    everyone.child(TID_ACL_RIGHT)
        .utf8(VID_ACL_NAME, kRightViewLog)
        .set<std::uint8_t>(VID_ACL_FLAG, 1);
    korr::testing::TempDir dir;
    const korr::String path = korr::testing::pathText(dir / "protected.stf");
    ASSERT_TRUE(builder.save(path));
    stf::File source;
    ASSERT_TRUE(source.openReadOnly(path)) << source.lastError();
    ASSERT_FALSE(source.isGranted(kRightExtractSetup));

    EXPECT_FALSE(setup->createFrom(source));
    EXPECT_EQ(setup->setupType(), 28);
    EXPECT_EQ(names(setup->allInputs()), std::vector<std::string>{"Default 28"});
    // The current user's groups are kept statically, outside this setup, so they are reset before
    // another test runs.
    SetupAccessList::clearCurrentUserGroups();
}

// The check compares against the text the setup hands back, not the text passed in, so the two
// need not be identical. Text that fails to parse returns false and leaves the earlier notes in
// place.
TEST_F(LoggerSetupStuTest, NotesAreReplacedOnlyByTextThatParses)
{
    setup->newSetup(99);
    LogNotes notes;
    notes.setLoggerName(korr::String("Car 7"));
    ASSERT_TRUE(setup->setNotesXml(notes.toText()));
    const korr::String kept = setup->notesXml();
    EXPECT_NE(kept.Find(wxT("Car 7")), wxNOT_FOUND);
    EXPECT_FALSE(setup->setNotesXml(korr::String("<not xml")));
    EXPECT_EQ(setup->notesXml(), kept);
}

// A WB10 setup object that records what it is asked.
class FakeWb10 : public LoggerSetupWb10
{
public:
    explicit FakeWb10(bool saves) : saves_(saves) {}
    korr::String fileName() const override { return name; }
    void setFileName(const korr::String& path) override { name = path; }
    bool save(const korr::String& path) override
    {
        // Recorded before the answer is given, so failed saves show up too.
        saved.push_back(path.utf8_string());
        return saves_;
    }
    void setSetupText(const korr::String& t) override { text = t; }

    korr::String name;
    korr::String text;
    std::vector<std::string> saved;

private:
    bool saves_;
};

// Without a store the setup answers null, false or 0 and refuses to save. With a store alone,
// saveAs succeeds and adopts the path. Once a WB10 setup is set, saving goes through it and its
// answer is passed on.
TEST_F(LoggerSetupStuTest, SavingGoesToTheWb10SetupWhenThereIsOne)
{
    korr::RCPtr<LoggerSetupStu> empty(new LoggerSetupStu());
    EXPECT_EQ(empty->aclInterface(), nullptr);
    EXPECT_FALSE(empty->isProtected());
    EXPECT_EQ(empty->fileKind(), 0);
    EXPECT_FALSE(empty->save(korr::String("/nowhere")));

    korr::testing::TempDir dir;
    const korr::String path = korr::testing::pathText(dir / "setup.stf");
    setup->newSetup(25);
    ASSERT_TRUE(setup->saveAs(path)) << setup->file()->lastError();
    EXPECT_EQ(setup->fileName(), path);
    EXPECT_NE(setup->fileKind(), 0);
    EXPECT_FALSE(setup->refreshProtected());

    for (const bool saves : {true, false}) {
        SCOPED_TRACE(saves);
        setup->newSetup(23);
        auto wb10 = std::make_unique<FakeWb10>(saves);
        // The reference is taken before ownership moves, and is used only while the setup holds
        // the object.
        FakeWb10& fake = *wb10;
        setup->setWb10Setup(std::move(wb10));
        EXPECT_EQ(setup->saveAs(korr::String("/x/a.wb10")), saves);
        // A failed saveAs must not adopt the path, so the name stays empty.
        EXPECT_EQ(setup->fileName(), korr::String(saves ? "/x/a.wb10" : ""));
        EXPECT_EQ(setup->save(korr::String("/x/b.wb10")), saves);
        EXPECT_EQ(fake.saved, (std::vector<std::string>{"/x/a.wb10", "/x/b.wb10"}));
        setup->setSetupText(korr::String("text"));
        EXPECT_EQ(fake.text, korr::String("text"));
        EXPECT_EQ(setup->setupText(), korr::String("text"));
    }
}

} // namespace
} // namespace lumo
