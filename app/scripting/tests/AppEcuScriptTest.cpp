// The "app" and "ecu" script objects through the engine, over a fake frame
// host and an ECU object with the test definition, an in-memory calibration
// with file settings and a recording comms engine; the rules they apply to
// script values and the waits, on their own.
#include "app/scripting/AppScript.h"
#include "app/scripting/AppScriptObject.h"
#include "app/scripting/EcuDefinitionScript.h"
#include "app/scripting/EcuScript.h"
#include "app/scripting/JSScript.h"
#include "app/scripting/JScriptContext.h"
#include "app/scripting/ScriptErrorQueue.h"
#include "app/scripting/ScriptObjectRules.h"
#include "app/scripting/tests/ScriptTestHosts.h"
#include "app/scripting/tests/ScriptTestSupport.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "app/scripting/v8/JSConvert.h"
#include "core/foundation/base/Logger.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "ecu/commsapi/CommsCommand.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/testsupport/NullComms.h"
#include "ecu/objects/testsupport/ValueObjectIndex.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/Notification.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/msgdlg.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace appecuscripttest {

using korr::String;
using korr::Variant;
using txcore::test::ScriptTestAddresses;

// ---- The rules, without the engine ----

TEST(ScriptObjectRulesTest, SettingKeysAreSegmentsOfLettersDigitsAndUnderscores)
{
    // A segment starts with a letter or an underscore and may then hold digits, which is why
    // "a1/b2" passes and "1abc" fails. Empty segments fail wherever the slash stands, and a letter
    // outside ASCII isn't accepted.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"custom/area/my_setting", true},
        {L"_abc", true},
        {L"a1/b2", true},
        {L"1abc", false},
        {L"a//b", false},
        {L"a/", false},
        {L"/a", false},
        {L"", false},
        {L"caf\u00e9", false},
        {L"a-b", false},
        {L"a.b", false},
        {L"a b", false},
    };
    for (const auto& [key, valid] : cases)
        EXPECT_EQ(txcore::isValidSettingKey(String(key)), valid) << String(key).toStdString();
}

TEST(ScriptObjectRulesTest, NumbersBecome32BitValuesWithoutUndefinedConversions)
{
    // Seconds are cut to whole milliseconds before they become nanoseconds: 1.2345 s is 1234.5 ms,
    // cut to 1234 ms, hence 1234000000 ns.
    EXPECT_EQ(txcore::playbackPositionNs(1.2345), 1234000000);
    // The cut goes towards zero: -0.5 ms becomes 0, not -1 ms.
    EXPECT_EQ(txcore::playbackPositionNs(-0.0005), 0);
    EXPECT_EQ(txcore::playbackPositionNs(std::nan("")), 0);
    // The limit applies to the millisecond count, not to the nanoseconds, so the largest position
    // is 2147483647 ms times 1000000. Infinity is limited in the same way at the negative end.
    EXPECT_EQ(txcore::playbackPositionNs(1e300), std::int64_t(2147483647) * 1000000);
    EXPECT_EQ(txcore::playbackPositionNs(-std::numeric_limits<double>::infinity()),
              std::int64_t(-2147483648LL) * 1000000);
    EXPECT_EQ(txcore::saturatedInt32(2.9), 2);
    EXPECT_EQ(txcore::saturatedInt32(-2.9), -2);
    EXPECT_EQ(txcore::saturatedInt32(std::nan("")), 0);
    EXPECT_EQ(txcore::analogChannelName(3), String("Analog 03"));
    EXPECT_EQ(txcore::analogChannelName(txcore::saturatedInt32(2.9)), String("Analog 02"));
    // The name keeps the first two digits of a longer number, so 123 and 12 name the same channel.
    EXPECT_EQ(txcore::analogChannelName(123), String("Analog 12"));
    EXPECT_EQ(txcore::analogChannelName(12), String("Analog 12"));
}

TEST(ScriptObjectRulesTest, HexTextDecodesInPairsOrNotAtAll)
{
    EXPECT_EQ(txcore::decodeHexBytes("0A1b"), (std::vector<std::uint8_t>{0x0A, 0x1B}));
    // Empty text is a successful decode of no bytes, which differs from the empty optional that an
    // odd digit count or a non-hex character gives.
    EXPECT_EQ(txcore::decodeHexBytes(""), std::vector<std::uint8_t>{});
    EXPECT_FALSE(txcore::decodeHexBytes("0A1"));
    EXPECT_FALSE(txcore::decodeHexBytes("zz"));
    EXPECT_FALSE(txcore::decodeHexBytes("0g"));
    // The id loses its braces and hyphens and turns to upper case, which leaves 32 hex digits.
    EXPECT_EQ(txcore::notificationIdText("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"),
              "1B4E28BA2FA111D2883F0016D3CCA427");
}

// A clock whose pauses move it on.
struct FakeClock
{
    // Starting above zero makes the tests fail for a wait that compares its limit with the
    // absolute time instead of the time elapsed.
    std::uint64_t now = 1000;
    std::vector<unsigned> pauses;
    // Makes the pause return false, which the wait has to take as cancellation.
    bool cancelAtPause = false;
    // Both functions capture `this`, so the FakeClock must outlive the ScriptWaitClock it hands
    // out.
    txcore::ScriptWaitClock clock()
    {
        return {[this] { return now; },
                [this](unsigned ms) {
                    pauses.push_back(ms);
                    // Time moves only here, so the tests need no real waiting and the pauses add
                    // up exactly to the elapsed time.
                    now += ms;
                    return !cancelAtPause;
                }};
    }
};

TEST(ScriptObjectRulesTest, AWaitTestsEvery100MsUntilItsLimit)
{
    FakeClock done;
    EXPECT_EQ(txcore::scriptWaitUntil(
                  500, [] { return true; }, done.clock()),
              txcore::ScriptWaitResult::Done);
    EXPECT_TRUE(done.pauses.empty()) << "true at once";

    FakeClock never;
    int tests = 0;
    // The condition counts its calls and is never true. With a limit of 550 ms it is tested at 0,
    // 100, 200, 300, 400, 500 and 550 ms: seven tests with six pauses between them, the last one
    // cut to the 50 ms that remain. The final test at the limit itself is part of the rule.
    EXPECT_EQ(txcore::scriptWaitUntil(
                  550, [&] { return ++tests < 0; }, never.clock()),
              txcore::ScriptWaitResult::TimedOut);
    EXPECT_EQ(never.pauses, (std::vector<unsigned>{100, 100, 100, 100, 100, 50}));
    EXPECT_EQ(never.now - 1000, 550u);
    EXPECT_EQ(tests, 7);

    FakeClock later;
    int calls = 0;
    // The third test succeeds, after the pauses that follow the first and the second; the wait
    // ends there, far below its limit.
    EXPECT_EQ(txcore::scriptWaitUntil(
                  20000, [&] { return ++calls == 3; }, later.clock()),
              txcore::ScriptWaitResult::Done);
    EXPECT_EQ(later.pauses.size(), 2u);

    FakeClock cancelled;
    cancelled.cancelAtPause = true;
    // The first pause reports cancellation, and that result wins although the limit hasn't been
    // reached.
    EXPECT_EQ(txcore::scriptWaitUntil(
                  500, [] { return false; }, cancelled.clock()),
              txcore::ScriptWaitResult::Cancelled);
}

// ---- Through the engine ----

// A calibration with file settings, held as the calibration file does.
class SettingsCalibration : public txcore::test::ScriptTestCalibration
{
public:
    using ScriptTestCalibration::ScriptTestCalibration;
    // The result tells whether the stored state changed, which the file setting test relies on. An
    // empty value removes the key and is a change only if the key was there; storing an equal
    // value again answers false.
    bool setValueForKey(const String& key, const Variant& value) override
    {
        if (value.isEmpty())
            return settings.erase(key) > 0;
        const auto found = settings.find(key);
        if (found != settings.end() && found->second == value)
            return false;
        settings[key] = value;
        return true;
    }
    Variant valueForKey(const String& key) const override
    {
        const auto found = settings.find(key);
        return found == settings.end() ? Variant() : found->second;
    }
    // Unlike storing an empty value, clearing reports nothing about whether the key existed.
    void clearValueForKey(const String& key) override { settings.erase(key); }
    std::map<String, Variant> settings;
};

// A comms engine that records the requests it is given and whose write cache
// the test fills.
class RecordingComms : public vellora::test::NullComms
{
public:
    // Keeps a copy of the command and answers a fixed request id. Nothing is sent, and the two
    // integer arguments are dropped.
    vellora::RequestId memoryRequest(const vellora::CommsCommand& command, int, int) override
    {
        requests.push_back(command);
        return 1;
    }
    bool writeCacheIdle() override { return pending == 0; }
    bool writeCacheContains(const vellora::EcuDataRef& range) override
    {
        // The pending write is a single byte at pendingAt, and the test is whether the range
        // covers it. With pendingAt 0x11, the range 0x10 of size 2 gives 0x10 < 0x12 and 0x11 <
        // 0x12, so true; the range 0x12 of size 1 fails at 0x12 < 0x12.
        return pending && range.address < pendingAt + 1 && pendingAt < range.address + range.size;
    }
    std::vector<vellora::CommsCommand> requests;
    int pending = 0;
    std::uint32_t pendingAt = 0;
};

// Lets a test reach the engine that the ECU object creates for itself. The caller of createComms
// owns the engine; `last` is a bare pointer to the newest one and is good only while that engine
// lives.
class RecordingFactory : public vellora::CommsFactory
{
public:
    std::unique_ptr<vellora::Comms> createComms(const vellora::CommsOwner&) override
    {
        auto comms = std::make_unique<RecordingComms>();
        last = comms.get();
        return comms;
    }
    RecordingComms* last = nullptr;
};

// Wires a definition, a calibration and an ECU object to the fake hosts, then enters a script
// context with the "ecu" and "app" globals installed. Tests drive it through eval() and check the
// fakes. There is no protocol layer until connect() is called, and several tests depend on that.
class AppEcuScriptTest : public ::testing::Test
{
protected:
    AppEcuScriptTest()
    {
        vdf->attachCalibration(&cal);
        ecu.setDefinition(vdf.get());
        ecu.setCalibration(&cal);
        appHost.ecu = &ecu;
        appHost.mediatorEcu = &ecu;
        scriptHost.app = &app;
        context = std::make_unique<JScriptContext>(mainJavaScriptIsolate(), &scriptHost);
        // The context scope and the handle scope are optionals so that the destructor can close
        // them at a chosen moment. They are opened before the globals are installed, because
        // creating script objects needs both.
        scope.emplace(*context);
        handles.emplace(scripttest::isolate());
        txcore::installEcuGlobal(*context, &ecu);
        txcore::installAppGlobal(*context, &app);
        // Empties the error queue, so a test doesn't start with errors left from before it.
        txcore::takeQueuedScriptErrors();
    }
    ~AppEcuScriptTest() override
    {
        // V8 scopes must close in the reverse order of their opening, and both before the context
        // goes, so this can't be left to the end of the destructor. The script side is torn down
        // while the ECU object and the definition are still linked.
        handles.reset();
        scope.reset();
        context.reset();
        txcore::takeQueuedScriptErrors();
        ecu.setCalibration(nullptr);
        ecu.setDefinition(nullptr);
        // `cal` is declared after `vdf` and so destroyed before it; detaching keeps the definition
        // from pointing at a calibration that is gone.
        vdf->attachCalibration(nullptr);
    }

    // The completion value as text, or "threw: " and the exception's text.
    std::string eval(const std::string& source)
    {
        // The indirect call (0, eval) runs the source in the global scope, so a `var` from one
        // eval() is still there in the next. The conversion to a string sits inside the try as
        // well. Since the source travels as a string literal, its syntax errors also come back as
        // "threw: " text.
        const std::string wrapped = "(function () { try { return String((0, eval)(" +
                                    quoted(source) +
                                    ")); } catch (e) { return 'threw: ' + e; } })()";
        jscript::Script script(*context, String::fromUtf8(wrapped));
        v8::Local<v8::Value> result;
        // Reached only when the wrapper itself fails, since exceptions of the source are caught
        // inside it.
        if (!script.run(result) || result.IsEmpty())
            return "<failed>";
        String text;
        scriptToString(scripttest::isolate(), context->localContext(), result, text);
        return text.toUtf8();
    }
    // Makes a single-quoted JavaScript literal of the source. Quotes and backslashes get a
    // backslash, and a line feed becomes \n, because a raw one would break the literal: a'b turns
    // into 'a\'b'.
    static std::string quoted(const std::string& text)
    {
        std::string out = "'";
        for (const char c : text) {
            if (c == '\'' || c == '\\')
                out += '\\';
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            out += c;
        }
        return out + "'";
    }
    // Creates the protocol layer with the recording engine and reports it as connected.
    // createProtocol must come first, since it is what fills factory->last. The returned reference
    // is not owned by the test.
    RecordingComms& connect()
    {
        ecu.commsApi().createProtocol(nullptr, factory);
        factory->last->setStatus(vellora::Comms::kStatusConnected);
        return *factory->last;
    }

    // The order of these members matters: the calibration is built from the definition and
    // AppScript from its host, so each must follow what it refers to.
    std::unique_ptr<vellora::Vdf> vdf = txcore::test::makeScriptTestDefinition();
    SettingsCalibration cal{vdf.get()};
    vellora::Ecu ecu{nullptr};
    std::shared_ptr<RecordingFactory> factory = std::make_shared<RecordingFactory>();
    txcore::testing::FakeScriptHost scriptHost;
    txcore::testing::FakeAppScriptHost appHost;
    txcore::AppScript app{appHost};
    std::unique_ptr<JScriptContext> context;
    std::optional<JScriptContextScope> scope;
    std::optional<v8::HandleScope> handles;
};

TEST_F(AppEcuScriptTest, TheDefinitionObjectsAreMadeOnceEachAndAreNotTheGlobals)
{
    txcore::installEcuDefinition(*context, vdf.get());
    EXPECT_EQ(eval("ecu.def === ecu.def"), "true");
    EXPECT_EQ(eval("ecu.vdf === ecu.vdf"), "true");
    // The objects reached through `ecu` are distinct from each other and from the globals `def`
    // and `vdf`, although all come from one definition.
    EXPECT_EQ(eval("ecu.def !== ecu.vdf && ecu.def !== def && ecu.vdf !== vdf"), "true");
    EXPECT_EQ(eval("ecu.def.name"), "TestEcu");

    // Without a definition: undefined, and the next read after one was
    // loaded makes the object.
    ecu.setDefinition(nullptr);
    // A new `ecu` object is installed, so the objects read above can't influence the result.
    txcore::installEcuGlobal(*context, &ecu);
    EXPECT_EQ(eval("typeof ecu.def"), "undefined");
    // The definition is set without installing the global again, which shows that the property
    // looks for it at the time of the read.
    ecu.setDefinition(vdf.get());
    EXPECT_EQ(eval("ecu.def.name"), "TestEcu");
}

TEST_F(AppEcuScriptTest, FindersIgnoreCaseKnowOldNamesAndShareTheCollectionsWrappers)
{
    // Strict equality holds only if both routes give the very same wrapper object, so properties a
    // script adds to it are seen either way.
    EXPECT_EQ(eval("ecu.channel('RPM') === ecu.def.channels.find('rpm')"), "true");
    EXPECT_EQ(eval("ecu.channel('ENGINE SPEED').name"), "rpm");
    EXPECT_EQ(eval("ecu.map('Ignition').name"), "ignition");
    EXPECT_EQ(eval("ecu.table('fuel TRIM').name"), "fuel trim");
    EXPECT_EQ(eval("ecu.option('mode').name"), "mode");
    EXPECT_EQ(eval("ecu.category('fuel').name"), "Fuel");
    // An unknown name is an ordinary answer, null. Only a missing argument or a missing definition
    // throws.
    EXPECT_EQ(eval("ecu.channel('no such')"), "null");
    EXPECT_EQ(eval("ecu.channel()"), "threw: Invalid number of arguments");
    ecu.setDefinition(nullptr);
    EXPECT_EQ(eval("ecu.channel('rpm')"), "threw: ECU Definition File not loaded");
    EXPECT_EQ(eval("ecu.analogChannel(1)"), "threw: ECU Definition File not loaded");
    EXPECT_EQ(eval("ecu.waitForEEDone(0)"), "threw: ECU Definition File not loaded");
}

TEST_F(AppEcuScriptTest, AnalogChannelsAreFoundByTheirTwoDigitName)
{
    txcore::test::addParameter(*vdf, "Analog 03", 0x40, 1, 1);
    // The lower-case name also checks that the generated "Analog 02" is matched without regard to
    // case.
    txcore::test::addParameter(*vdf, "analog 02", 0x41, 1, 1);
    txcore::test::addParameter(*vdf, "Analog 12", 0x42, 1, 1);
    EXPECT_EQ(eval("ecu.analogChannel(3).name"), "Analog 03");
    // The number is cut before it becomes a name: 2.9 gives 2 and so "Analog 02".
    EXPECT_EQ(eval("ecu.analogChannel(2.9).name"), "analog 02");
    EXPECT_EQ(eval("ecu.analogChannel(123).name"), "Analog 12");
    EXPECT_EQ(eval("ecu.analogChannel(NaN)"), "null"); // Analog 00
    // NaN is a number and converts to 0, while undefined is refused before any conversion.
    EXPECT_EQ(eval("ecu.analogChannel(undefined)"), "threw: Invalid argument");
}

TEST_F(AppEcuScriptTest, FileSettingsCheckTheKeyAndMarkTheCalibrationModified)
{
    EXPECT_EQ(eval("ecu.setFileSetting('custom/a', 1)"), "true");
    EXPECT_EQ(appHost.modifiedMarks, 1);
    // Storing the same value again changes nothing, so the answer is false and the modified mark
    // isn't set a second time.
    EXPECT_EQ(eval("ecu.setFileSetting('custom/a', 1)"), "false");
    EXPECT_EQ(appHost.modifiedMarks, 1);
    EXPECT_EQ(eval("ecu.getFileSetting('custom/a')"), "1");
    // Storing null removes the setting. That is a change, so it answers true and marks the
    // calibration.
    EXPECT_EQ(eval("ecu.setFileSetting('custom/a', null)"), "true");
    EXPECT_EQ(eval("ecu.getFileSetting('custom/a')"), "null");
    EXPECT_EQ(eval("ecu.getFileSetting('custom/a', 'x')"), "x");
    EXPECT_EQ(eval("ecu.setFileSetting('a//b', 1)"), "threw: Invalid key format");
    // Reading with a malformed key answers null like any unset key; only writing with one throws.
    EXPECT_EQ(eval("ecu.getFileSetting('a//b')"), "null");
    EXPECT_TRUE(cal.settings.empty());
    EXPECT_EQ(
        eval("ecu.setFileSetting('k', 2); ecu.clearFileSetting('k'); ecu.getFileSetting('k')"),
        "null");
    // The three marks come from storing custom/a, removing it and storing k. clearFileSetting adds
    // none, although it removes k.
    EXPECT_EQ(appHost.modifiedMarks, 3);

    ecu.setCalibration(nullptr);
    EXPECT_EQ(eval("ecu.getFileSetting('k')"),
              "threw: valueForKey: ECU is not associated with a Calibration");
    EXPECT_EQ(eval("ecu.setFileSetting('k', 1)"),
              "threw: setValueForKey: ECU is not associated with a Calibration");
    EXPECT_EQ(eval("ecu.clearFileSetting('k')"),
              "threw: clearValueForKey: ECU is not associated with a Calibration");
}

TEST_F(AppEcuScriptTest, RawWritesAndTheFailureTable)
{
    // Without a protocol layer.
    EXPECT_EQ(eval("ecu.isConnected"), "false");
    // Without a protocol layer the queries answer with false or zero, while the calls that would
    // have to send something throw.
    EXPECT_EQ(eval("ecu.isAnyWritePending()"), "false");
    EXPECT_EQ(eval("ecu.isWritePending(0x10, 2)"), "false");
    EXPECT_EQ(eval("ecu.commsOpsPerSec + ',' + ecu.currentBaudRate"), "0,0");
    EXPECT_EQ(eval("ecu.rawWrite('0A1b')"), "threw: Comms protocol layer not created");
    EXPECT_EQ(eval("ecu.currentBaudRate = 9600"), "threw: Comms protocol layer not created");
    EXPECT_EQ(eval("ecu.dbgClearArray(0x100, 4)"), "threw: No connection");
    EXPECT_EQ(eval("ecu.on('calReset')"), "threw: Invalid number of arguments");
    // With no protocol layer no write can be pending, so the wait succeeds.
    EXPECT_EQ(eval("ecu.waitForWritesDone(500)"), "true");

    RecordingComms& comms = connect();
    EXPECT_EQ(eval("ecu.isConnected"), "true");
    EXPECT_EQ(eval("ecu.rawWrite('0A1b')"), "true");
    ASSERT_EQ(comms.requests.size(), 1u);
    // A reference into the recorder's vector, valid only as long as no further request is
    // recorded. The rejected texts below record none.
    const vellora::CommsCommand& sent = comms.requests[0];
    EXPECT_EQ(sent.code, vellora::commscode::kRaw);
    EXPECT_EQ(sent.address, vellora::EcuDataRef::kNoAddress);
    // The size stays 1 although two bytes are sent, so the length of a raw write has to be taken
    // from the data.
    EXPECT_EQ(sent.size, 1u);
    EXPECT_EQ(sent.page, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(sent.data.begin(), sent.data.end()),
              (std::vector<std::uint8_t>{0x0A, 0x1B}));
    // Text that doesn't decode makes the call answer false; it throws only for the missing
    // protocol layer.
    EXPECT_EQ(eval("ecu.rawWrite('0A1')"), "false");
    EXPECT_EQ(eval("ecu.rawWrite('zz')"), "false");
    EXPECT_EQ(comms.requests.size(), 1u) << "nothing sent for bad text";

    // One byte is pending at 0x11. The range 0x10 to 0x11 covers it, and the single byte at 0x12
    // lies just past it.
    comms.pending = 1;
    comms.pendingAt = 0x11;
    EXPECT_EQ(eval("[ecu.isAnyWritePending(), ecu.isWritePending(0x10, 2), "
                   "ecu.isWritePending(0x12, 1)].join()"),
              "true,true,false");
    comms.pending = 0;
    EXPECT_EQ(eval("ecu.isAnyWritePending()"), "false");
}

// Outside an asynchronous script the wait serves the application's queue:
// the acknowledgement it waits for arrives during it.
TEST_F(AppEcuScriptTest, AWaitOutsideAnAsynchronousScriptLetsTheQueueRun)
{
    RecordingComms& comms = connect();
    comms.pending = 1;
    // Nothing clears the pending write here, so the wait runs to its limit and answers false.
    EXPECT_EQ(eval("ecu.waitForWritesDone(150)"), "false");
    korr::Signal0 acknowledged;
    acknowledged.connect([&] { comms.pending = 0; });
    // The signal is posted before the script starts and can be delivered only while the wait runs.
    // If the wait didn't serve the queue, the write would stay pending and the call below would
    // answer false after its 20 seconds.
    ASSERT_TRUE(korr::postSignalToMainThread(acknowledged));
    EXPECT_EQ(eval("ecu.waitForWritesDone(20000)"), "true");
    EXPECT_EQ(comms.pending, 0);
}

TEST_F(AppEcuScriptTest, StoringGoesThroughTheMediatorForItsEcu)
{
    // Both calls take the same route for the mediator's ECU, hence two commits.
    EXPECT_EQ(eval("ecu.storeChanges(); ecu.commitCalibration(); 'ok'"), "ok");
    EXPECT_EQ(appHost.commits, 2);
    // Another ECU's store goes to its protocol layer.
    appHost.mediatorEcu = nullptr;
    // No protocol layer has been created in this test, so this error is the proof that the call
    // left the mediator's route.
    EXPECT_EQ(eval("ecu.storeChanges()"), "threw: Comms protocol layer not created");
}

TEST_F(AppEcuScriptTest, TheChecksumWaitKeepsOneListenerPerEcu)
{
    // With no checksum channel in the definition there is nothing to wait for: the answer is true
    // and no listener is registered.
    EXPECT_EQ(eval("ecu.waitForEEDone(0)"), "true") << "no checksum channel";
    EXPECT_EQ(ecu.commsApi().dataListeners().entryCount(), 0u);
    vellora::Parameter* checksum =
        txcore::test::addParameter(*vdf, "Error EE Checksum", 0x50, 11, 1);
    // A raw value of 0 means the checksum is done; the 1 poked in further down means it isn't.
    cal.poke(0x50, {0});
    EXPECT_EQ(eval("ecu.waitForEEDone(0)"), "true");
    EXPECT_EQ(eval("ecu.waitForEEDone(10); ecu.waitForEEDone(10)"), "true");
    // Three waits have run since the channel was added, and they share one registration. One per
    // call would let listeners pile up in a script that waits in a loop.
    ASSERT_EQ(ecu.commsApi().dataListeners().entryCount(), 1u) << "one registration for the loop";
    cal.poke(0x50, {1});
    EXPECT_EQ(eval("ecu.channel('error ee checksum').raw"), "1");
    // With a limit of 0 the condition is still tested, so the answer reflects the current value
    // and isn't simply a timeout.
    EXPECT_EQ(eval("ecu.waitForEEDone(0)"), "false");
    (void)checksum;
    // Gone with the definition.
    ecu.setDefinition(nullptr);
    // The listener belongs to the definition's channel, so it has to be gone once the ECU object
    // lets go of the definition.
    EXPECT_EQ(ecu.commsApi().dataListeners().entryCount(), 0u);
}

// The trace log's lines.
class LinePolicy : public korr::logging::LoggerPolicy
{
public:
    // Holds a reference only, so the vector must outlive the logger that owns this policy.
    explicit LinePolicy(std::vector<std::string>& lines) : lines_(lines) {}
    void write(const std::string& line) override { lines_.push_back(line); }
    void flush() override {}

private:
    std::vector<std::string>& lines_;
};

TEST_F(AppEcuScriptTest, EventsReachTheirListenersWithTheirArguments)
{
    std::vector<std::string> lines;
    std::optional<korr::logging::ScopedGlobalLogger> log;
    // The global logger is replaced just for the registration below and put back by log.reset(),
    // so what the events log later doesn't reach `lines`.
    log.emplace(std::make_unique<korr::logging::Logger>(std::make_unique<LinePolicy>(lines)));
    // Every listener records its event name and its arguments as JSON, so the text shows the order
    // of the events as well as their content. The last two names, "changed" and "Change", are the
    // ones expected to be refused.
    eval("var got = []; function log() { got.push(JSON.stringify(Array.from(arguments))); }"
         "['calReset', 'commsStatusChanged', 'changed_cal_details', 'changed_details', "
         "'change', 'changed_logmap', 'dynamicNamesChanged', 'changed', 'Change']"
         ".forEach(function (n) { ecu.on(n, function () { got.push(n + ':' + "
         "JSON.stringify(Array.from(arguments))); }); });");
    log.reset();
    // The names not in the table connect nothing; each leaves a Warning line.
    int warnings = 0;
    // The search accepts more text after the name, so a refused "changed_details" would also match
    // "changed" and push the count above 2. The comparison respects case, which keeps "Change" and
    // "changed" apart.
    for (const std::string& line : lines)
        for (const char* name : {"changed", "Change"})
            if (line.find(std::string("Scripting: Ecu::addListener: Invalid event name") + name) !=
                std::string::npos)
                ++warnings;
    EXPECT_EQ(warnings, 2) << ::testing::PrintToString(lines);
    // Reads the record and empties it, so each expectation covers only the events since the
    // previous one.
    const auto take = [&] {
        const std::string text = eval("got.join(' ')");
        eval("got = []");
        return text;
    };
    ecu.calibrationReset();
    EXPECT_EQ(take(), "calReset:[]");
    // The script gets the status word as an object of flags. The value 1 reads as active and still
    // connecting, and the value 3 sent in the thread test below reads as identified.
    ecu.commsStatusChanged(1u);
    EXPECT_EQ(take(), "commsStatusChanged:[{\"active\":true,\"connecting\":true,\"identified\":"
                      "false,\"secured\":false,\"errors\":false,\"offline\":false}]");
    // A range reaches the script as size, then address: 0x100 with size 1 becomes [1,256].
    cal.calChanged({{0x100, 1, 0}});
    EXPECT_EQ(take(), "changed_cal_details:[[[1,256]]]");
    // A third element appears only when the range's last field isn't zero, as in [4,32768,3]. One
    // changed() call notifies twice: first with the details, then with a plain "change" that has
    // no arguments.
    cal.changed({{0x100, 2, 0}, {0x8000, 4, 3}});
    EXPECT_EQ(take(), "changed_details:[[[2,256],[4,32768,3]]] change:[]");
    vellora::LogMap* logMap = vdf->logMapAt(0);
    cal.logMapChanged(logMap, 2, 3);
    // The script gets the log map's name, not an object, followed by the two numbers unchanged.
    EXPECT_EQ(take(), "changed_logmap:[\"" + logMap->name().toStdString() + "\",2,3]");
    // Setting a calibration announces a reset even when it is the one already set, and then that
    // dynamic names may differ. Calling calibrationReset() directly, as above, sends the first
    // event alone.
    ecu.setCalibration(&cal);
    EXPECT_EQ(take(), "calReset:[] dynamicNamesChanged:[]");
    // After removeAllListeners none is called.
    eval("ecu.removeAllListeners()");
    ecu.calibrationReset();
    cal.changed({{0x100, 2, 0}});
    EXPECT_EQ(take(), "");
}

// An item named after a value: a calibration change of that value tells the
// "dynamicNamesChanged" listeners, a change elsewhere does not.
TEST_F(AppEcuScriptTest, AChangeOfANameSourceTellsTheDynamicNamesListeners)
{
    vellora::Option* mode = vdf->findOption(String("mode"));
    ASSERT_NE(mode, nullptr);
    // The table now takes its name from the option "mode", so the address of that option is the
    // one whose change matters, not the table's own.
    vdf->tableAt(0)->setDynamicNameSource(vellora::testing::valueObjectIndexOf(*vdf, mode));
    eval("var names = 0; ecu.on('dynamicNamesChanged', function () { ++names; });");
    // Changes the table's data, which isn't the source of any name, so the count stays 0.
    cal.calChanged({{ScriptTestAddresses::kTable, 1, 0}});
    EXPECT_EQ(eval("names"), "0");
    cal.calChanged({{ScriptTestAddresses::kMode, 1, 0}});
    EXPECT_EQ(eval("names"), "1");
}

// What the comms engine reports on its own thread reaches the ECU object
// through the main thread's queue, and so the script listeners, on the main
// thread only (run under ThreadSanitizer too).
TEST_F(AppEcuScriptTest, CommsThreadReportsReachListenersThroughTheMainThreadQueue)
{
    eval("var heard = [];"
         "ecu.on('commsStatusChanged', function (s) { heard.push('status ' + s.identified); });"
         "ecu.on('changed_volatile_details', function (d) { heard.push('values ' + d[0]); });");
    // The engine's side: a status and a received value, handed over as the
    // engine does, by a queued signal.
    std::atomic<std::uint32_t> status{0};
    korr::Signal0 delivered;
    // The slot runs where the queue is served, which is the main thread, so the ECU object, the
    // calibration and the script engine aren't touched from the other thread.
    delivered.connect([&] {
        ecu.commsStatusChanged(status.load());
        cal.volatileChanged({{0x10, 2, 0}});
    });
    std::thread comms([&] {
        // The status is stored before the signal is posted, so the slot is sure to read 3. It is
        // atomic because one thread writes it and another reads it.
        status.store(3u);
        korr::postSignalToMainThread(delivered);
    });
    // Once the thread has been joined, the report is certainly queued. The empty result below
    // therefore shows that it waits for the queue and not that it hasn't been sent yet.
    comms.join();
    EXPECT_EQ(eval("heard.join()"), "") << "nothing before the queue runs";
    EXPECT_TRUE(korr::testing::pumpUntil([&] { return eval("heard.length") == "2"; }));
    // There are two entries: the range [2,16] turns into "2,16" when joined to a string, so the
    // last comma belongs to the second entry.
    EXPECT_EQ(eval("heard.join()"), "status true,values 2,16");
}

TEST_F(AppEcuScriptTest, AppMembersReachTheFrameAndTheSettings)
{
    EXPECT_EQ(eval("app.connectEcu(); ecu.connect(); app.isConnected"), "false");
    EXPECT_EQ(appHost.connects, 0) << "posted, not run inside the script";
    korr::testing::pumpEvents();
    // Both connect calls reach the frame, but only once the events are pumped. The two disconnects
    // below are counted without pumping, so they run inside the script call.
    EXPECT_EQ(appHost.connects, 2);
    eval("app.disconnectEcu(); ecu.disconnect()");
    EXPECT_EQ(appHost.closes, 2);

    eval("app.setLogPlaybackPosition(1.2345); app.setLogPlaybackPosition(-0.0005);"
         "app.setLogPlaybackPosition(NaN)");
    // The positions follow the rule tested above: cut to milliseconds, with NaN as 0. All three
    // calls still seek.
    EXPECT_EQ(appHost.seeks, (std::vector<std::int64_t>{1234000000, 0, 0}));
    eval("app.freezeChannels(true); app.freezeChannels(true)");
    // The second call asks for the state already in force, so no signal is sent for it.
    EXPECT_EQ(appHost.freezeSignals, 1);
    EXPECT_EQ(eval("[app.isFreezeChannels, app.isFreezeParameters].join()"), "true,true");
    eval("app.fullScreen(true)");
    EXPECT_EQ(eval("app.isFullScreen"), "true");

    EXPECT_EQ(eval("app.setUserSetting('custom/area/my_setting', 5)"), "true");
    EXPECT_EQ(eval("app.setUserSetting('custom/area/my_setting', 5)"), "false");
    EXPECT_EQ(eval("app.getUserSetting('custom/area/my_setting')"), "5");
    EXPECT_EQ(eval("app.getUserSetting('missing')"), "null");
    EXPECT_EQ(eval("app.getUserSetting('missing', 'd')"), "d");
    for (const char* key : {"1abc", "a//b", "a/", "", "caf\u00e9"})
        EXPECT_EQ(eval(std::string("app.setUserSetting('") + key + "', 1)"),
                  "threw: Invalid key format")
            << key;
    // Only the one valid setting is in the store; none of the refused keys left an entry.
    EXPECT_EQ(scriptHost.store.values.size(), 1u);

    EXPECT_EQ(eval("app.setUserSetting('a')"), "threw: Invalid number of arguments");
    EXPECT_EQ(eval("app.convertUnits(1, 'a', 'b')"), "threw: Invalid context") << "no session";
    EXPECT_EQ(eval("typeof app.getUnitPreference('x')"), "undefined");
}

// The question box: Yes and No with No the default; true only for Yes, and
// false without a box while boxes are suppressed.
TEST_F(AppEcuScriptTest, ConfirmIsTrueOnlyForYes)
{
    int answer = wxID_NO;
    long style = 0;
    int shown = 0;
    // Stands in for the user: a modal dialog ends at once with the current `answer`. It is
    // captured by reference, so changing the variable changes the next reply.
    const korr::gui::wx::ModalRunnerHook::Scope user([&](wxDialog& dialog) {
        ++shown;
        // The style is read only from a wxMessageDialog; for any other dialog class it stays 0,
        // and the style checks below would fail.
        if (auto* box = dynamic_cast<wxMessageDialog*>(&dialog))
            style = box->GetMessageDialogStyle();
        return answer;
    });
    if (korr::gui::wx::isDarkTheme())
        GTEST_SKIP() << "the light theme's box carries the style";
    EXPECT_EQ(eval("app.confirm('Really?')"), "false");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(style & wxNO_DEFAULT);
    EXPECT_TRUE(style & wxYES_NO);
    EXPECT_TRUE(style & wxICON_QUESTION);
    answer = wxID_YES;
    EXPECT_EQ(eval("app.confirm('Really?')"), "true");
    {
        korr::gui::wx::SilentModeScope silent;
        // The prepared answer is still Yes, so the false comes from the suppression and not from
        // the reply.
        EXPECT_EQ(eval("app.confirm('Really?')"), "false");
    }
    EXPECT_EQ(shown, 2) << "no box while suppressed";
}

TEST_F(AppEcuScriptTest, NotificationsTakeTheirIdsButtonsAndCallbacks)
{
    auto& controller = korr::gui::wx::NotificationController::instance();
    const std::string id = eval("app.informationNotification('hello')");
    // An id made for the script has the form that notificationIdText gives: 32 upper-case hex
    // digits, no braces or hyphens.
    ASSERT_EQ(id.size(), 32u) << id;
    for (const char c : id)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')) << id;
    EXPECT_EQ(eval("app.hasNotification('" + id + "')"), "true");
    EXPECT_EQ(eval("app.closeNotification('" + id + "')"), "null");
    EXPECT_EQ(eval("app.hasNotification('" + id + "')"), "false");

    // Two with one id: the older closes first.
    eval("var pressed = [];"
         "app.warningNotification('first', {id: 'same'});"
         "app.errorNotification('second', {id: 'same', timeout: 'soon',"
         "  action: function (b) { pressed.push('action:' + b); }},"
         "  ['Plain', ['Own', function () { pressed.push('own'); }], '']);");
    korr::gui::wx::NotificationPtr second;
    // The notification is looked up by id and message, because find() takes just the id and two
    // share it here.
    for (const auto& n : controller.notifications())
        if (n->id == "same" && n->message == String("second"))
            second = n;
    ASSERT_TRUE(second);
    // The empty label makes no button, so two remain of the three entries. The timeout that isn't
    // a number didn't stop the notification from being made.
    ASSERT_EQ(second->buttons.size(), 2u);
    EXPECT_EQ(second->level, 1);
    EXPECT_EQ(second->buttons[0].label, String("Plain"));
    EXPECT_EQ(second->buttons[1].label, String("Own"));
    // A button given as plain text calls the shared `action` with its label, while one given as a
    // pair calls its own function.
    second->buttons[0].action();
    second->buttons[1].action();
    EXPECT_EQ(eval("pressed.join()"), "action:Plain,own");
    eval("app.closeNotification('same')");
    EXPECT_EQ(controller.find("same"), second) << "the older one went";
    eval("app.closeNotification('same')");
    EXPECT_EQ(eval("app.hasNotification('same')"), "false");
    // null options: still made, the type error reaches the script.
    EXPECT_NE(eval("app.informationNotification('x', null)").find("threw: TypeError"),
              std::string::npos);
    // The loop walks a copy, because remove() changes the controller's own list. The controller is
    // a single shared instance, so anything left in it would show up in later tests.
    for (const auto& n : std::vector(controller.notifications()))
        controller.remove(n);
}

} // namespace appecuscripttest
