/*
 * Turns a chosen set of fragment stores and the user's settings into one finished setup store. A
 * folder scan fills the fragment lists and selects a base, and each change of choice leads to
 * refreshOutputs, which reads the open fragments again and brings the user's output list into
 * line. Assembling copies the base into the target, merges the other fragments into it, runs the
 * adapting passes on the result and appends the object's state. Fragment sessions are opened on
 * first need and then kept, so the passes and the state writer work from sessions that are already
 * open.
 */
#include "analysis/logger/setup/Wb10Setup.h"

#include "analysis/logger/setup/LoggerSetupContentBuilder.h"
#include "analysis/logger/setup/SetupCursor.h"
#include "analysis/logger/setup/TextMeasurer.h"
#include "analysis/logger/setup/Wb10Items.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "core/foundation/compression/Compression.h"
#include "core/runtime/files/Files.h"

#include <algorithm>

namespace lumo {

using namespace wb10;

namespace {

Zephrin5::Item rootOf(Zephrin5::Session& session)
{
    return Zephrin5::Item(ZP5_getRoot(session.handle()));
}

// The file name without its folder and without every extension.
korr::String fragmentName(const korr::String& path)
{
    // Cuts at the first dot, not the last, so "track.v2.wb10df" becomes "track". Two files that
    // differ only after that dot get the same name and are told apart by their path.
    korr::String name = korr::fileName(path);
    const std::size_t dot = name.find(L'.');
    return dot == korr::String::npos ? name : name.mid(0, dot);
}

std::vector<korr::String> filesIn(const korr::String& folder, const korr::String& pattern)
{
    korr::ScanFolderOptions options;
    options.folder = folder;
    std::vector<korr::String> paths;
    korr::scanFolder(options, pattern, paths);
    // Directory order differs between file systems: the lists, and the tie
    // between base fragments of one write time, follow the paths' order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Opens a fragment store to look into it; none when it cannot be read.
std::unique_ptr<Zephrin5::Session> openStore(const korr::String& path)
{
    // This session serves only for a look at the contents: findFragments lets it go at the end of
    // each loop step, and a chosen fragment opens its file again through Wb10ChosenFragment::open.
    auto session = std::make_unique<Zephrin5::Session>();
    if (session->open(Zephrin5::Location::path(path.toUtf16())) != ZP5_OK)
        return nullptr;
    return session;
}

bool lessNoCase(const Wb10FragmentOutput& a, const Wb10FragmentOutput& b)
{
    return a.name.lower() < b.name.lower();
}

} // namespace

const TextMeasurer* TextMeasurer::defaultMeasurer()
{
    return DefaultTextMeasurerHook::get();
}

bool Wb10ChosenFragment::open()
{
    if (session)
        return true;
    if (!isChosen())
        return false;
    // The new session is stored only once the file has opened. A failed attempt leaves session
    // null, so a later call tries the file again.
    auto opened = std::make_shared<Zephrin5::LegacySession>();
    if (opened->open(Zephrin5::Location::path(file.path.toUtf16())) != ZP5_OK)
        return false;
    session = std::move(opened);
    return true;
}

Wb10Setup::Wb10Setup(std::uint16_t type) : setupType(type), fragmentRoot_(defaultFragmentRoot()) {}

Wb10Setup::~Wb10Setup() = default;

korr::String Wb10Setup::defaultFragmentRoot()
{
    return korr::commonDataPath("setup/wb10frags", false);
}

void Wb10Setup::setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer)
{
    measurer_ = std::move(measurer);
}

int Wb10Setup::measure(const korr::String& text) const
{
    // Takes the measurer set on this object first, then the process-wide one. With neither, the
    // width is estimated at 7 per character, so "Speed" gives 35.
    const TextMeasurer* measurer = measurer_ ? measurer_.get() : TextMeasurer::defaultMeasurer();
    return measurer ? measurer->textWidth(text) : int(text.length()) * 7;
}

void Wb10Setup::addMessage(const korr::String& text)
{
    korr::String copy = text;
    messages.emit(copy);
}

Zephrin5::Item Wb10Setup::setupItem(Zephrin5::LegacySession& session) const
{
    // The first item of the setup type below the root. It is detached when the root has none,
    // which is why mergeFragment tests its target before copying.
    return rootOf(session).child(setupType, 0);
}

// ---- fragment files ----

void Wb10Setup::findFragments()
{
    baseFragments.clear();
    serialFragments.clear();
    canFragments.clear();
    canAuxFragments.clear();

    for (const korr::String& path : filesIn(korr::combinePath(fragmentRoot_, "wb10"), "*.wb10df")) {
        // The store is opened to test it, not by its extension alone: without an item of the setup
        // type, setupItem would have nothing to read screens, alarms and outputs from.
        std::unique_ptr<Zephrin5::Session> store = openStore(path);
        if (!store || rootOf(*store).childCount(setupType) == 0)
            continue;
        baseFragments.push_back({fragmentName(path), path, korr::fileLastWriteTime(path), 0});
    }
    struct CommsFolder
    {
        const char* folder;
        std::vector<Wb10FragmentFile>* list;
    };
    const CommsFolder commsFolders[] = {{"comms/serial", &serialFragments},
                                        {"comms/can", &canFragments},
                                        {"comms/can_aux", &canAuxFragments}};
    for (const CommsFolder& comms : commsFolders) {
        for (const korr::String& path :
             filesIn(korr::combinePath(fragmentRoot_, comms.folder), "*.wb10cf")) {
            std::unique_ptr<Zephrin5::Session> store = openStore(path);
            if (!store)
                continue;
            // The name comes from inside the store here, while base fragments take theirs from the
            // file name.
            const korr::String name = readName(rootOf(*store).child(kTidLogger, 0));
            if (name.empty())
                continue;
            comms.list->push_back({name, path, korr::fileLastWriteTime(path), 0});
        }
    }

    // The strict comparison keeps the earlier entry when two times are equal, and the entries are
    // in path order, so the choice is repeatable. An empty list leaves the present base as it is.
    // The pointer stays valid through the selection because nothing there changes baseFragments.
    const Wb10FragmentFile* newest = nullptr;
    for (const Wb10FragmentFile& entry : baseFragments) {
        if (!newest || entry.time > newest->time)
            newest = &entry;
    }
    if (newest)
        selectBaseFragment(*newest);
}

void Wb10Setup::selectBaseFragment(const Wb10FragmentFile& entry)
{
    if (base_.file == entry)
        return;
    base_.file = entry;
    // Must come before the reload: open() returns at once while a session is held, so the previous
    // file's contents would be read under the new entry.
    base_.session.reset();
    reloadBase();
}

void Wb10Setup::reloadBase()
{
    // Both lists are emptied before the open, so a base that cannot be read leaves no screens or
    // alarms of the previous one. The outputs are refreshed in either case.
    screens.clear();
    alarms.clear();
    if (base_.open()) {
        const Zephrin5::Item setup = setupItem(*base_.session);
        for (Zephrin5::Item screen : Zephrin5::ItemChildren(setup, kTidScreen)) {
            const std::optional<std::uint32_t> number = readUInt(screen, kVidNumber);
            // Both ends belong to the range: 128 and 252 are listed, 127 and 253 are not, nor is a
            // screen without a number.
            if (!number || *number < 128 || *number > 252)
                continue;
            korr::String name = readName(screen);
            // An unnamed screen still needs something to show, so number 130 appears as "Screen
            // 130", in the translated form.
            if (name.empty())
                name = korr::String(korr::translate("Screen %0")).arg(unsigned(*number));
            screens.push_back({name, std::uint16_t(*number)});
        }
        for (Zephrin5::Item alarm : Zephrin5::ItemChildren(setup, kTidAlarm)) {
            const Zephrin5::Item limit = alarm.child(kTidAlarmLimit, 0);
            if (limit.isDetached())
                continue;
            const korr::String name = readName(alarm);
            // The comparison sits with the threshold, as in the logger's own
            // alarms (the stop alarm of the logging modes).
            alarms.push_back({name, std::uint8_t(readUInt(limit, kVidComparison).value_or(0))});
            // emplace does not replace an existing entry, so a threshold already held under this
            // alarm name, such as one the user has edited, survives a reload. It also survives a
            // change to a base with an alarm of the same name.
            if (const std::optional<double> threshold = readDouble(limit, kVidThreshold))
                alarmThresholds.emplace(name, *threshold);
        }
    }
    refreshOutputs();
}

void Wb10Setup::selectCommsFragment(int which, const Wb10FragmentFile& entry)
{
    Wb10ChosenFragment& chosen = comms_[which ? 1 : 0];
    // Replacing the whole struct also gives up this object's share of the old session. The refresh
    // then opens the new file, or drops the fragment's outputs when the entry is empty.
    chosen = Wb10ChosenFragment{entry, nullptr};
    refreshOutputs();
}

void Wb10Setup::addFurtherFragment(const Wb10FragmentFile& entry)
{
    further_.push_back(Wb10ChosenFragment{entry, nullptr});
    refreshOutputs();
}

void Wb10Setup::clearFurtherFragments()
{
    further_.clear();
    refreshOutputs();
}

// ---- outputs ----

Wb10OutputNode Wb10Setup::readNode(const Zephrin5::Item& item, std::uint32_t source,
                                   std::set<ZP5_Item*>& visited, int depth) const
{
    // Builds the tree of items an output draws on, depth first. Which fields are filled depends on
    // the source, because each kind of fragment keeps its identifiers under different values. The
    // visited set belongs to one output and is shared by all levels of its tree.
    Wb10OutputNode node;
    node.name = readName(item);
    if (source == Wb10Output::FirstCommsFragment) {
        // Only the low 16 bits are kept, so the number is never negative: 0x12345 is stored as
        // 0x2345. Without the value, the node keeps its default number.
        if (const std::optional<std::uint32_t> id = readUInt(item, kVidNumber))
            node.number = std::int32_t(std::uint16_t(*id));
    } else if (source >= Wb10Output::SecondCommsFragment && source <= 5) {
        node.canIdentifier = std::uint16_t(readUInt(item, kVidCanId).value_or(0));
        node.flag = std::uint8_t(readUInt(item, kVidFlag).value_or(0));
        node.mask = std::uint8_t(readUInt(item, kVidMask).value_or(0));
        // Finds the position and size of the masked bits: 0x38 (binary 00111000) gives a shift of
        // 3 and 3 bits. The test for zero is needed because the shift loop ends only at a set bit.
        if (node.mask) {
            while (!(node.mask >> node.maskShift & 1))
                ++node.maskShift;
            // Each step clears the lowest set bit, so the loop runs once per set bit, and gaps in
            // the mask are not counted.
            for (unsigned bits = node.mask; bits; bits &= bits - 1)
                ++node.maskBits;
        }
    }
    if (tidOf(item) == kTidOutput) {
        const Zephrin5::Item sensorItem = reference(item, kRefSensor);
        if (!sensorItem.isDetached()) {
            LogSensorInfo sensor;
            if (sensor.readFromItem(sensorItem))
                node.sensor = sensor;
        }
    }
    // Every item is expanded once per output: a reference back to an item
    // already in the tree gives a leaf.
    if (!visited.insert(item.handle()).second || depth >= kMaxWalkDepth)
        return node;
    for (std::uint16_t ref = kRefFirst; ref <= kRefLastInput; ++ref) {
        const Zephrin5::Item target = reference(item, ref);
        // Input references are taken as filled from the first one without gaps, so the first
        // missing one ends the list.
        if (target.isDetached())
            break;
        node.children.push_back(readNode(target, source, visited, depth + 1));
    }
    return node;
}

void Wb10Setup::readFragmentOutputs(const Zephrin5::Item& parent, std::uint32_t source)
{
    for (Zephrin5::Item item : Zephrin5::ItemChildren(parent, kTidOutput)) {
        // The value read is optional, and an absent one differs from 1, so items without the flag
        // are skipped too.
        if (readUInt(item, kVidOutputFlag) != 1u)
            continue;
        const korr::String name = readName(item);
        if (name.empty())
            continue;
        Wb10FragmentOutput output;
        output.name = name;
        output.source = source;
        std::set<ZP5_Item*> visited;
        Wb10OutputNode top = readNode(item, source, visited, 0);
        // The output's own node is dropped and only the items below it are kept, since the output
        // already carries its name and source.
        output.items = std::move(top.children);
        fragmentOutputs.push_back(std::move(output));
    }
}

void Wb10Setup::refreshOutputs()
{
    fragmentOutputs.clear();
    // Base outputs lie below the setup item, while those of the other fragments lie directly below
    // their root. mergeFragment bridges the same difference when it copies.
    if (base_.open())
        readFragmentOutputs(setupItem(*base_.session), Wb10Output::BaseFragment);
    for (int i = 0; i < 2; ++i) {
        if (comms_[i].open())
            readFragmentOutputs(rootOf(*comms_[i].session), Wb10Output::FirstCommsFragment + i);
    }
    std::uint32_t source = Wb10Output::FurtherFragments;
    for (Wb10ChosenFragment& fragment : further_) {
        if (fragment.open())
            readFragmentOutputs(rootOf(*fragment.session), source);
        // Counted even when the fragment did not open, so a source number follows the position in
        // further_. If the second of three is unreadable, the third still gets FurtherFragments +
        // 2.
        ++source;
    }
    // Stability matters for equal names: they stay in reading order (base, the two communication
    // fragments, further ones), so the first of them decides the source of a new output below.
    std::stable_sort(fragmentOutputs.begin(), fragmentOutputs.end(), lessNoCase);

    std::set<korr::String> offered;
    for (const Wb10FragmentOutput& fragmentOutput : fragmentOutputs) {
        offered.insert(fragmentOutput.name);
        // An output already listed keeps the user's selection and settings. The comparison is
        // exact, so "RPM" and "rpm" count as two outputs although they sort as equal.
        if (outputNamed(fragmentOutput.name))
            continue;
        Wb10Output output = Wb10Output::fromName(fragmentOutput.name, fragmentOutput.source);
        output.enabled = !output.qualifier.empty();
        // A new output without a statistic is selected unless a selected one already has its
        // label, so an addition does not displace the user's present choice.
        if (!output.hasStatistic()) {
            const bool taken =
                std::any_of(outputs.begin(), outputs.end(), [&](const Wb10Output& o) {
                    return o.selected && o.label == output.label;
                });
            output.selected = !taken;
        }
        outputs.push_back(std::move(output));
    }
    // Removes outputs that no open fragment offers any more. Their settings go with them, so an
    // output that returns later starts from the defaults.
    outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                                 [&](const Wb10Output& o) { return !offered.count(o.name); }),
                  outputs.end());
}

const Wb10Output* Wb10Setup::outputNamed(const korr::String& name) const
{
    for (const Wb10Output& output : outputs) {
        if (output.name == name)
            return &output;
    }
    return nullptr;
}

const Wb10Output* Wb10Setup::selectedOutputLabelled(const korr::String& label) const
{
    for (const Wb10Output& output : outputs) {
        if (output.selected && equalsNoCase(output.label, label))
            return &output;
    }
    return nullptr;
}

// ---- assembly ----

void Wb10Setup::mergeFragment(const Wb10ChosenFragment& fragment, Zephrin5::LegacySession& session)
{
    if (!fragment.session)
        return;
    const Zephrin5::Item from = rootOf(*fragment.session);
    const Zephrin5::Item root = rootOf(session);
    const Zephrin5::Item setup = setupItem(session);
    // The first call, without a buffer, gives the number of types to make room for; the second
    // fills the buffer, and its result sets the final size.
    std::vector<std::uint16_t> tids(ZP5_getTypeList(from.handle(), nullptr, 0));
    tids.resize(ZP5_getTypeList(from.handle(), tids.data(), std::uint32_t(tids.size())));
    for (std::uint16_t tid : tids) {
        // Logger items belong at the root of the setup store, and every other type goes below the
        // setup item, where the base has its own screens, alarms and outputs.
        const Zephrin5::Item target = tid == kTidLogger ? root : setup;
        if (target.isDetached())
            continue;
        for (Zephrin5::Item child : Zephrin5::ItemChildren(from, tid))
            ZP5_copyItem(child.handle(), target.handle());
    }
}

bool Wb10Setup::assemble(Zephrin5::LegacySession& session)
{
    // Starts again at zero so that assembling the same object twice does not carry the count over
    // from the first run.
    canLogIndexCounter = 0;
    // Besides updating the outputs, this opens the base session, so the test that follows tells
    // whether the base can be read. On failure nothing has been written to the target yet.
    refreshOutputs();
    if (!base_.session) {
        addMessage(korr::translate("No base WB10 fragment"));
        return false;
    }
    base_.session->gotoRoot();
    session.gotoRoot();
    copyInto(*base_.session, session);
    // The CAN fragment is merged before the serial one, the reverse of the order in which
    // refreshOutputs reads them.
    for (int i : {1, 0}) {
        if (comms_[i].open())
            mergeFragment(comms_[i], session);
    }
    for (Wb10ChosenFragment& fragment : further_) {
        if (fragment.open())
            mergeFragment(fragment, session);
    }
    // The passes start once every fragment is merged, so they see the combined store. Keys are
    // linked after both steps that add screens, so that the generated screens exist by then. The
    // session must be fresh, because writeState appends its items and would add a second set on
    // another run.
    applyGearOutput(session);
    applyScreenOrder(session);
    applyScreenElements(session);
    applyRecordingRates(session);
    applyLoggingMode(session);
    applyAlarms(session);
    applyScalars(session);
    writeRecordTable(session);
    addDiagnosticsScreens(session);
    addMinMaxScreens(session);
    applyOutputVisibility(session);
    linkScreenKeys(session);
    writeState(session);
    session.gotoRoot();
    return true;
}

void Wb10Setup::writeState(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item root = rootOf(session);
    const Zephrin5::Item state = root.appendChild(kTidState);

    // Stores a fragment as a compressed image of its own session, not of the adapted setup. If the
    // session is missing, or saving or packing fails, the item remains with the name alone.
    auto embed = [&](const Wb10ChosenFragment& fragment, std::uint16_t tid) {
        const Zephrin5::Item item = state.appendChild(tid);
        setName(item, fragment.file.name);
        std::vector<std::uint8_t> image;
        std::vector<std::uint8_t> packed;
        if (fragment.session && fragment.session->saveToMemory(image) &&
            korr::zlibCompress(image.data(), image.size(), packed))
            item.insertData(packed.data(), packed.size());
    };
    if (base_.isChosen())
        embed(base_, kTidState);
    if (comms_[0].isChosen())
        embed(comms_[0], kTidSerialFragment);
    if (comms_[1].isChosen())
        embed(comms_[1], kTidCanFragment);
    for (const Wb10ChosenFragment& fragment : further_)
        embed(fragment, kTidFurtherFragment);

    const Zephrin5::Item settings = state.appendChild(kTidSettings);
    const Zephrin5::Item rpm = settings.appendChild(kTidElement);
    setName(rpm, "rpm");
    setDouble(rpm, kVidLow, rpmLow);
    setDouble(rpm, kVidHigh, rpmHigh);
    setU8(rpm, kVidFlag, rpmFlag);
    setDouble(rpm, kVidMark, rpmMark);
    setDouble(rpm, kVidMark2, rpmMark2);

    // One item is written per place, even an empty one, so positions survive: {130, -1, 131} gives
    // three items, the second without a number.
    for (std::int32_t number : screenOrder) {
        const Zephrin5::Item screen = settings.appendChild(kTidScreen);
        if (number >= 0)
            setU16(screen, kVidNumber, std::uint16_t(number));
    }
    for (const Wb10Alarm& alarm : alarms) {
        const Zephrin5::Item item = settings.appendChild(kTidAlarm);
        setName(item, alarm.name);
        const auto threshold = alarmThresholds.find(alarm.name);
        setDouble(item, kVidThreshold,
                  threshold == alarmThresholds.end() ? 0.0 : threshold->second);
    }
    const korr::String loggingNames[3] = {startChannel, startChannel2, stopChannel};
    // Three items are written in a fixed order, start, second start and stop, and only the first
    // carries the mode. Their position is what tells them apart, so empty names are written too.
    for (int i = 0; i < 3; ++i) {
        const Zephrin5::Item item = settings.appendChild(kTidLogging);
        if (i == 0)
            setU16(item, kVidLoggingMode, loggingMode);
        setName(item, loggingNames[i]);
    }
    struct Scalar
    {
        const char* name;
        std::uint16_t vid1;
        unsigned value1;
        std::uint16_t vid2;
        unsigned value2;
        bool hasCircumference;
        double circumference;
    };
    // A zero second value id means the entry has one value only. With the default settings,
    // "throttle" gets 0 and 4000, while "wheelf" gets 16 pulses and a circumference of 1.85.
    const Scalar scalars[] = {
        {"throttle", kVidX, throttleClosed, kVidY, throttleOpen, false, 0},
        {"steer", kVidX, steerLeft, kVidY, steerRight, false, 0},
        {"rpm", kVidWord, rpmPulses, 0, 0, false, 0},
        {"wheelf", kVidWord, frontWheelPulses, 0, 0, true, frontCircumference},
        {"wheelr", kVidWord, rearWheelPulses, 0, 0, true, rearCircumference},
    };
    for (const Scalar& scalar : scalars) {
        const Zephrin5::Item item = settings.appendChild(kTidScalar);
        setName(item, scalar.name);
        setU32(item, scalar.vid1, scalar.value1);
        if (scalar.vid2)
            setU32(item, scalar.vid2, scalar.value2);
        if (scalar.hasCircumference)
            setDouble(item, kVidCircumference, scalar.circumference);
    }
    const Zephrin5::Item gear = settings.appendChild(kTidGear);
    setU8(gear, kVidGearFunction, gearFunction);
    setName(gear, gearOutput);
    // All nine positions are written, used or not, so the index of an item is its index in gearRaw
    // and gearUsed. The raw value is stored under the logging mode's value id.
    for (std::size_t i = 0; i < gearRaw.size(); ++i) {
        const Zephrin5::Item position = gear.appendChild(kTidGear);
        setU32(position, kVidLoggingMode, gearRaw[i]);
        setU8(position, kVidFlag, gearUsed[i]);
    }
    for (const Wb10Output& output : outputs) {
        const Zephrin5::Item item = settings.appendChild(kTidOutput);
        setName(item, output.name);
        // Value ids serve a second purpose here: on an output item, the visible id holds the
        // selection and the gear function id holds the enabled flag.
        setU8(item, kVidVisible, output.selected);
        setU8(item, kVidGearFunction, output.enabled);
    }

    const Zephrin5::Item text = root.appendChild(kTidSetupText);
    setText(text, kVidSetupText, setupText);
}

bool Wb10Setup::save(const korr::String& path)
{
    // Each save assembles into a new session, so nothing from an earlier save remains in the file.
    // When assembling fails, the path is not touched.
    Zephrin5::LegacySession session;
    if (!assemble(session))
        return false;
    return session.save(Zephrin5::Location::path(path.toUtf16())) == ZP5_OK;
}

void installWb10Setups(LoggerSetupContentBuilder& content, const korr::String& fragmentRoot,
                       Wb10MessageSink messages)
{
    // The folder and the sink are captured by value because the builder keeps this function and
    // runs it after the installing call has returned.
    content.setWb10Builder([fragmentRoot, messages](LoggerSetupStu& setup) {
        setup.setSetupType(setuptype::WB10);
        auto wb10 = std::make_unique<Wb10Setup>(setuptype::WB10);
        // The connection goes with the setup's signal.
        if (messages)
            wb10->messages.connect([messages](const korr::String& text) { messages(text); });
        // The folder has to be set before the search below. When it is empty, the default root
        // from the constructor stays in force.
        if (!fragmentRoot.empty())
            wb10->setFragmentRoot(fragmentRoot);
        wb10->findFragments();
        setup.setWb10Setup(std::move(wb10));
    });
}

} // namespace lumo
