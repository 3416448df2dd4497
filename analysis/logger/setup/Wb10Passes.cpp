// The passes that adapt an assembled WB10 setup to the user's choices.
#include "analysis/logger/setup/Wb10Items.h"
#include "analysis/logger/setup/Wb10Setup.h"

#include <algorithm>
#include <cstdlib>

namespace lumo {

using namespace wb10;

namespace {

struct LabelRate
{
    const char* label;
    std::uint8_t code;
};

// Labels here must be lower case: rateCodeOfLabel lowers only the label it is given and then
// compares whole strings. "Oil Temp" finds 6, while "max oil temp" finds nothing and takes the
// fallback in applyRecordingRates.
constexpr LabelRate kLabelRates[] = {
    {"rpm", 4},           {"water temp", 6},     {"oil temp", 6},     {"fuel prs", 6},
    {"throttle", 4},      {"steer angle", 5},    {"gear pos", 6},     {"brake prs front", 5},
    {"internal temp", 6}, {"brake prs rear", 5}, {"exhaust temp", 6}, {"fr speed", 5},
    {"fl speed", 5},      {"rr speed", 5},       {"rl speed", 5},     {"road speed", 5},
    {"boost", 4},
};

// The references an item names through its tid-112 children, in order:
// reference numbers below 65 whose target exists.
template <class Visit>
void forEachInput(const Zephrin5::Item& item, Visit&& visit)
{
    // The child holds only a number; the target itself is resolved through the item. The limit
    // leaves out the sensor (65) and display (66) references, and a child without a readable
    // number is passed over.
    for (Zephrin5::Item child : Zephrin5::ItemChildren(item, kTidReference)) {
        const std::optional<std::uint32_t> number = readUInt(child, kVidReferenceNumber);
        if (!number || *number >= kRefSensor)
            continue;
        const Zephrin5::Item target = reference(item, std::uint16_t(*number));
        if (!target.isDetached())
            visit(target);
    }
}

// Lets numbered copies of a screen element match one name: "RPM2" becomes "RPM", and a name made
// of digits alone becomes empty.
korr::String withoutTrailingDigits(korr::String name)
{
    std::size_t end = name.length();
    while (end > 0 && name[end - 1] >= L'0' && name[end - 1] <= L'9')
        --end;
    return name.mid(0, end);
}

// The logger settings live in an element of screen 0. The result can be detached, so
// applyLoggingMode tests it before each write.
Zephrin5::Item loggerElement(Zephrin5::LegacySession& session, const Zephrin5::Item& setup)
{
    return childByName(screenByNumber(session, setup, 0), kTidElement, "LOGGER");
}

} // namespace

std::optional<std::uint8_t> Wb10Setup::rateCodeOfLabel(const korr::String& label)
{
    const korr::String lower = label.lower();
    for (const LabelRate& entry : kLabelRates) {
        if (lower == entry.label)
            return entry.code;
    }
    return std::nullopt;
}

// Works in two independent halves: first the outputs' choices and the link of the "gear" output,
// then the curve that turns a raw sensor value into a gear. The second half runs even when no
// output matches gearOutput.
void Wb10Setup::applyGearOutput(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    Wb10Output* gear = nullptr;
    for (Wb10Output& output : outputs) {
        if (output.name == gearOutput) {
            gear = &output;
            break;
        }
    }
    if (gear) {
        gear->enabled = gear->selected = 1;
        const korr::String gearLabel = gear->label;
        const korr::String gearQualifier = gear->qualifier;
        const Wb10Output* gearLink = nullptr;
        for (Wb10Output& output : outputs) {
            // Outputs sharing the gear output's label under another qualifier are switched off, so
            // one source remains. With "Gear Pos Raw (A)" chosen, "Gear Pos Raw (B)" goes off,
            // "Gear Pos (A)" goes on and becomes the link, and "Gear Pos (B)" goes off. If the
            // chosen output is itself labelled "gear pos", it passes the first test and becomes
            // its own link.
            if (equalsNoCase(output.label, gearLabel) && output.qualifier != gearQualifier) {
                output.enabled = output.selected = 0;
            } else if (equalsNoCase(output.label, "gear pos")) {
                if (output.qualifier == gearQualifier && !gearLink) {
                    output.enabled = output.selected = 1;
                    gearLink = &output;
                } else {
                    output.enabled = output.selected = 0;
                }
            }
        }
        if (gearLink) {
            const Zephrin5::Item gearItem = outputByName(session, setup, "gear");
            link(gearItem, kRefFirst, outputByName(session, setup, gearLink->name));
        }
    }

    const Zephrin5::Item function = childByName(setup, kTidFunction, "Gear Pos Function");
    if (function.isDetached())
        return;
    struct Taught
    {
        int gear;
        std::uint64_t raw;
    };
    std::vector<Taught> taught;
    for (std::size_t i = 0; i < gearRaw.size(); ++i) {
        // The index is the gear number, so gearUsed must be at least as long as gearRaw.
        if (gearUsed[i])
            taught.push_back({int(i), gearRaw[i]});
    }
    // With nothing taught, the function keeps the points it already has. The code below also
    // relies on at least one entry for taught[0] and taught[n - 1].
    if (taught.empty())
        return;
    // The points need ascending raw values, whatever the direction in which the sensor counts
    // through the gears; equal values stay in gear order.
    std::stable_sort(taught.begin(), taught.end(),
                     [](const Taught& a, const Taught& b) { return a.raw < b.raw; });
    const std::size_t n = taught.size();
    // Builds a staircase: each gear holds up to the middle between its raw value and the next, and
    // the following gear starts one count later. Gears 1, 2 and 3 at 100, 200 and 300 give (0, 1),
    // (150, 1), (151, 2), (250, 2), (251, 3) and (65535, 3).
    std::vector<std::pair<std::uint16_t, double>> points;
    points.emplace_back(0, taught[0].gear);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const std::uint64_t middle = (taught[k].raw + taught[k + 1].raw) / 2;
        points.emplace_back(std::uint16_t(middle), taught[k].gear);
        points.emplace_back(std::uint16_t(middle + 1), taught[k + 1].gear);
    }
    int lastGear = taught[n - 1].gear;
    if (n >= 2 && std::abs(taught[0].gear - taught[n - 1].gear) == 1) {
        // Two neighbouring gears: beyond the upper one the sensor reads the
        // lower one again.
        const std::uint64_t last = taught[n - 1].raw;
        const std::uint64_t before = taught[n - 2].raw;
        points.emplace_back(std::uint16_t(last + (last - before) / 2), taught[0].gear);
        lastGear = taught[0].gear;
    }
    points.emplace_back(0xFFFF, lastGear);

    // The old points go only after the new list is complete; the early returns above leave them in
    // place.
    function.deleteChildren(kTidFunctionPoint);
    for (const auto& [x, y] : points) {
        const Zephrin5::Item point = function.appendChild(kTidFunctionPoint);
        setU16(point, kVidPointX, x);
        setDouble(point, kVidPointY, y);
    }
}

// Gives the listed screens their places as numbers, starting at 1, and then removes the screens
// left in the range 128 to 252.
void Wb10Setup::applyScreenOrder(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    // Every screen is found before any is renumbered, so that a new number
    // never makes a later entry find the wrong screen.
    std::vector<std::pair<Zephrin5::Item, std::uint16_t>> placed;
    for (std::size_t p = 0; p < screenOrder.size(); ++p) {
        const std::int32_t number = screenOrder[p];
        // A skipped entry still uses up its position: the order 5, -1, 7 makes screen 5 number 1
        // and screen 7 number 3.
        if (number < 0 || number > 0xFFFF)
            continue;
        const Zephrin5::Item screen = screenByNumber(session, setup, std::uint16_t(number));
        if (!screen.isDetached())
            placed.emplace_back(screen, std::uint16_t(p + 1));
    }
    for (const auto& [screen, position] : placed)
        setU16(screen, kVidNumber, position);
    // Runs from the last child to the first, so a deletion does not shift the children still to be
    // visited.
    for (std::uint32_t i = setup.childCount(kTidScreen); i-- > 0;) {
        const Zephrin5::Item screen = setup.childAt(kTidScreen, i);
        const std::optional<std::uint32_t> number = readUInt(screen, kVidNumber);
        // This must follow the renumbering: a screen 130 that was placed first now has number 1
        // and stays, while one absent from the order is deleted here.
        if (number && *number >= 128 && *number <= 252)
            ZP5_deleteItem(screen.handle());
    }
}

// Adapts the elements of every screen to the choices: gear elements go when there is no gear
// function, elements named after a selected output are linked to it, and RPM elements get their
// range and marks.
void Wb10Setup::applyScreenElements(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    for (std::uint32_t s = setup.childCount(kTidScreen); s-- > 0;) {
        const Zephrin5::Item screen = setup.childAt(kTidScreen, s);
        // Both loops count down because elements are deleted on the way.
        for (std::uint32_t e = screen.childCount(kTidElement); e-- > 0;) {
            const Zephrin5::Item element = screen.childAt(kTidElement, e);
            const korr::String name = withoutTrailingDigits(readName(element));
            // A deleted element must not be touched again, hence the jump to the next one.
            if (!gearFunction && equalsNoCase(name, "gear")) {
                ZP5_deleteItem(element.handle());
                continue;
            }
            for (const Wb10Output& output : outputs) {
                // The label must match in case as well, unlike the gear test above. The first
                // selected output with that label wins, so the order of outputs decides between
                // two sources of one channel.
                if (output.selected && output.label == name) {
                    link(element, kRefDisplay, outputByName(session, setup, output.name));
                    break;
                }
            }
            if (name != "RPM")
                continue;
            const std::optional<std::uint32_t> kind = readUInt(element, kVidKind);
            // An element whose kind is absent equals neither number and keeps its values.
            if (kind == 5u) {
                setDouble(element, kVidLow, rpmLow);
                setDouble(element, kVidHigh, rpmHigh);
                setU8(element, kVidFlag, rpmFlag);
                setDouble(element, kVidMark, rpmMark);
            } else if (kind == 8u) {
                std::uint16_t marks = 0;
                // The number of marks is needed for the spacing; if the stored word is not exactly
                // two bytes, the element keeps the marks it had.
                if (ZP5_getValue(element.handle(), kVidWord, &marks, sizeof marks) != sizeof marks)
                    continue;
                // With five marks from 6000 to 8000 the first mark is 6000 and the spacing (8000 -
                // 6000) / 4 = 500.
                setDouble(element, kVidMark, rpmMark);
                // One mark has no spacing: only the first mark is set then.
                if (marks >= 2)
                    setDouble(element, kVidMark2, (rpmMark2 - rpmMark) / (marks - 1));
            }
        }
    }
}

// Carries a rate from an item to everything it reads, recursing through items that are not inputs,
// and gives each CAN input its log index on first contact. writeRecordTable later reads both the
// rates and the indices, so it has to run after this.
void Wb10Setup::walkRates(const Zephrin5::Item& item, std::uint8_t code,
                          const Zephrin5::Item& screen0, std::set<ZP5_Item*>& visited, int depth)
{
    if (depth > kMaxWalkDepth)
        return;
    forEachInput(item, [&](const Zephrin5::Item& target) {
        // Read before the write below, because the recursion passes on the rate the target had
        // before, and the new code only where it had none.
        const std::optional<std::uint32_t> previous = readUInt(target, kVidRate);
        // The lower code wins on a shared input. One read by an output at 6 and another at 4 ends
        // at 4, in either order.
        if (!previous || *previous > code)
            setU8(target, kVidRate, code);
        if (tidOf(target) != kTidInput) {
            // The rate above is settled on each visit, but the item's own references are followed
            // once per walk; this also ends a cycle of references.
            if (visited.insert(target.handle()).second)
                walkRates(target, previous ? std::uint8_t(*previous) : code, screen0, visited,
                          depth + 1);
            return;
        }
        if (!hasCanId(target))
            return;
        std::optional<std::uint32_t> index = readUInt(target, kVidCanLogIndex);
        // An input met again, through another output or another pass, already has its index and
        // reuses it, so there is one index and one "LOG" element on screen 0 per CAN input.
        if (!index) {
            index = canLogIndexCounter++;
            setU8(target, kVidCanLogIndex, std::uint8_t(*index));
            const Zephrin5::Item log = screen0.appendChild(kTidElement);
            setName(log, "LOG");
            setU16(log, kVidKind, 10);
        }
        setU8(item, kVidCanLogIndex, std::uint8_t(*index));
    });
}

void Wb10Setup::setOutputRate(Zephrin5::LegacySession& session, const korr::String& name,
                              std::uint8_t code)
{
    const Zephrin5::Item setup = setupItem(session);
    const Zephrin5::Item output = outputByName(session, setup, name);
    if (output.isDetached())
        return;
    // Overwrites the output's own rate outright, up or down; only the items behind it follow the
    // rule that the lower code wins.
    setU8(output, kVidRate, code);
    // The output counts as visited from the start, so a reference chain that leads back to it is
    // not walked a second time.
    std::set<ZP5_Item*> visited{output.handle()};
    walkRates(output, code, screenByNumber(session, setup, 0), visited, 0);
}

// Fixed names come first and the enabled outputs after them, since the fallback below reads rates
// that the first calls may have set.
void Wb10Setup::applyRecordingRates(Zephrin5::LegacySession& session)
{
    setOutputRate(session, "battery (wb10)", 6);
    for (const char* name : {"lateral g", "longitudinal g", "vertical g"})
        setOutputRate(session, name, 5);
    // A label the table lacks keeps the rate its output has (from the names
    // above, or from its fragment) and otherwise gets 5, without a notice:
    // "battery (wb10)" stays at 6, and every output is recorded.
    const Zephrin5::Item setup = setupItem(session);
    for (const Wb10Output& output : outputs) {
        if (!output.enabled)
            continue;
        std::optional<std::uint8_t> code = rateCodeOfLabel(output.label);
        if (!code) {
            const std::optional<std::uint32_t> own =
                readUInt(outputByName(session, setup, output.name), kVidRate);
            // A stored rate above 255 does not fit the byte the rate is written as, and is treated
            // like a missing one: 5.
            code = own && *own <= 0xFF ? std::uint8_t(*own) : std::uint8_t(5);
        }
        setOutputRate(session, output.name, *code);
    }
}

// Switches the logger element between a fixed flag and references to the channels that control it.
// Any mode not listed leaves the setup as it is.
void Wb10Setup::applyLoggingMode(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    const Zephrin5::Item logger = loggerElement(session, setup);
    switch (loggingMode) {
    case AlwaysLogging:
        if (!logger.isDetached())
            setU8(logger, kVidFlag, 1);
        break;
    case LogWhileStartActive:
        if (!logger.isDetached()) {
            // The flag that AlwaysLogging sets is removed here, so the element holds the reference
            // without it.
            ZP5_deleteValue(logger.handle(), kVidFlag);
            link(logger, 1, outputByName(session, setup, startChannel));
        }
        break;
    // Stopping goes through two new items: the stop channel is reference 1 of "_LOG_STOP_OUTPUT",
    // whose sensor reference is the new alarm, and the logger takes that output as reference 3.
    // The start channel is linked directly, as reference 2. A second call would append another
    // pair with the same names.
    case LogStartAndStop: {
        if (setup.isDetached())
            break;
        const Zephrin5::Item alarm = setup.appendChild(kTidAlarm);
        // Named before it is linked, because a reference is keyed by its target's name; the same
        // holds for the stop output below.
        setName(alarm, "_LOG_STOP_ALARM");
        const Zephrin5::Item limit = alarm.appendChild(kTidAlarmLimit);
        setU8(limit, kVidAlarmMode, 0);
        setU8(limit, kVidComparison, 3);
        setDouble(limit, kVidThreshold, 0.0);
        const Zephrin5::Item stop = setup.appendChild(kTidOutput);
        setName(stop, "_LOG_STOP_OUTPUT");
        setU16(stop, kVidOutputFlag, 1);
        link(stop, kRefSensor, alarm);
        link(stop, 1, outputByName(session, setup, stopChannel));
        if (!logger.isDetached()) {
            ZP5_deleteValue(logger.handle(), kVidFlag);
            link(logger, 2, outputByName(session, setup, startChannel2));
            link(logger, 3, stop);
        }
        break;
    }
    default:
        break;
    }
}

// Sets the threshold of each alarm the user knows and connects the output of the same name to the
// channels it watches.
void Wb10Setup::applyAlarms(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    // Looks only among selected outputs and yields a detached item when none has the label.
    auto outputLabelled = [&](const korr::String& label) {
        const Wb10Output* output = selectedOutputLabelled(label);
        return output ? outputByName(session, setup, output->name) : Zephrin5::Item();
    };
    for (Zephrin5::Item item : Zephrin5::ItemChildren(setup, kTidAlarm)) {
        const korr::String name = readName(item);
        const bool known = std::any_of(alarms.begin(), alarms.end(),
                                       [&](const Wb10Alarm& alarm) { return alarm.name == name; });
        // Alarms of the setup that are not in the user's list keep their threshold and links.
        if (!known)
            continue;
        const auto threshold = alarmThresholds.find(name);
        setDouble(item.child(kTidAlarmLimit, 0), kVidThreshold,
                  threshold == alarmThresholds.end() ? 0.0 : threshold->second);
        const Zephrin5::Item output = outputByName(session, setup, name);
        if (output.isDetached())
            continue;
        // This alarm depends on two channels, so the rule below, which derives one channel from
        // the name, does not fit it.
        if (equalsNoCase(name, "oil prs alarm")) {
            link(output, 1, outputLabelled("oil prs"));
            link(output, 2, outputLabelled("rpm"));
            continue;
        }
        // "Water Temp Alarm" gives the channel "Water Temp". The length test keeps a name that is
        // just "Alarm" from becoming empty.
        korr::String channel = name.trimmed();
        if (channel.length() > 5 && equalsNoCase(channel.mid(channel.length() - 5), "alarm"))
            channel = channel.mid(0, channel.length() - 5).trimmed();
        link(output, 1, outputLabelled(channel));
    }
}

void Wb10Setup::applyScalars(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    auto scalar = [&](const char* name) { return childByName(setup, kTidScalar, name); };

    // Equal ends would divide by zero; the scalar then keeps the values it came with.
    if (throttleOpen != throttleClosed) {
        // The ends become double before the subtraction, so an open value below the closed one
        // gives a negative gain. Closed at 200 and open at 700 give a gain of 0.2 and an offset of
        // 40, which is the closed position times the gain.
        const double gain = 100.0 / (double(throttleOpen) - double(throttleClosed));
        const Zephrin5::Item item = scalar("Throttle Scalar (WB10)");
        if (!item.isDetached()) {
            setDouble(item, kVidGain, gain);
            setDouble(item, kVidOffset, double(throttleClosed) * gain);
        }
    }
    if (steerRight != steerLeft) {
        const double gain = 100.0 / (double(steerRight) - double(steerLeft));
        const Zephrin5::Item item = scalar("Steer Angle Scalar (WB10)");
        if (!item.isDetached()) {
            setDouble(item, kVidGain, gain);
            setDouble(item, kVidOffset, gain >= 0 ? -100.0 : 100.0);
        }
    }
    // Zero pulses leave the scalar unchanged. Three pulses give 60.0 / 3 = 20.
    if (rpmPulses != 0) {
        const Zephrin5::Item item = scalar("RPM Scalar (WB10)");
        if (!item.isDetached())
            setDouble(item, kVidGain, 60.0 / rpmPulses);
    }
    // A circumference of 2.0 and 48 pulses give 2.0 * 3.6 / 48 = 0.15. The rear scalar is formed
    // in the same way from its own values.
    if (frontWheelPulses != 0) {
        const Zephrin5::Item item = scalar("Front WSpd Scalar (WB10)");
        if (!item.isDetached())
            setDouble(item, kVidGain, frontCircumference * 3.6 / frontWheelPulses);
    }
    if (rearWheelPulses != 0) {
        const Zephrin5::Item item = scalar("Rear WSpd Scalar (WB10)");
        if (!item.isDetached())
            setDouble(item, kVidGain, rearCircumference * 3.6 / rearWheelPulses);
    }
}

// Depends on the enabled flags, which applyGearOutput changes, so a change made there afterwards
// would not show here.
void Wb10Setup::applyOutputVisibility(Zephrin5::LegacySession& session)
{
    const Zephrin5::Item setup = setupItem(session);
    for (Zephrin5::Item item : Zephrin5::ItemChildren(setup, kTidOutput)) {
        const Wb10Output* output = outputNamed(readName(item));
        if (!output || !output->enabled || output->hasStatistic() || output->qualifier.empty())
            continue;
        // A visibility already stored in the setup takes precedence over the one derived here.
        if (item.hasValue(kVidVisible))
            continue;
        // The raw gear position is hidden in any case, the gear position only while there is no
        // gear function to give it meaning.
        const bool hidden = equalsNoCase(output->label, "gear pos raw") ||
                            (!gearFunction && equalsNoCase(output->label, "gear pos"));
        setU8(item, kVidVisible, hidden ? 0 : 1);
    }
}

} // namespace lumo
