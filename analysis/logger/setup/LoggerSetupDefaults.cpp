/*
 * Fills a new setup with the standard content of its logger type. fillDefaultContent picks a fill
 * function by type; that function sets the type, adds the inputs and, depending on the model, adds
 * sensors and logged channels and adjusts the logger configuration. Logged channels find their
 * source input by name in the setup, so the inputs must be added before them. Where InputAdder is
 * used, the order of the calls also decides the addresses.
 */
#include "analysis/logger/setup/LoggerSetupDefaults.h"

#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/LoggerSetupStu.h"
#include "analysis/logs/StfSettings.h"
#include "core/foundation/base/String.h"
#include "core/units/UnitRef.h"
#include "ecu/objects/BitString.h"
#include "ecu/values/RationalFunction.h"
#include "ecu/values/Var.h"

#include <array>
#include <cstdint>

namespace lumo {
namespace {

using Fields = LogChannelInfoFields;

constexpr std::uint32_t kGroup1 = Fields::kChannelGroup;  // 0x1000
constexpr std::uint32_t kGroup2 = Fields::kChannelGroup2; // 0x2000
constexpr std::uint32_t kCan = Fields::kCanInput;         // 0x200

// Source codes of the inputs that are not CAN inputs.
constexpr std::uint32_t kSourceAnalogue = 1;
constexpr std::uint32_t kSourceInternal = 3;
constexpr std::uint32_t kSourceSerial = 5;
constexpr std::uint32_t kSourceSpeed = 9;

// The store kinds of the sensors built here.
constexpr std::uint16_t kLinearSensor = 101; // flag 0x2
constexpr std::uint16_t kStatesSensor = 120; // flag 0x100
constexpr std::uint16_t kWordSensor = 125;   // flag 0x80

// The port settings the serial loggers start with.
constexpr std::uint8_t kPortSettingA = 0x45;
constexpr std::uint8_t kPortSettingB = 0x43;

// The address where the running addresses start and their step.
constexpr std::uint32_t kFirstAddress = 0xFC00;

korr::String numbered(const wchar_t* format, int n)
{
    return korr::String(korr::String(format).arg(n));
}

// The flags are added to those a new channel already has, so the default of 0 changes nothing. The
// address is left to the caller or to InputAdder.
LogChannelInfoPtr makeInput(const korr::String& name, std::uint32_t kind, std::uint32_t flags = 0,
                            std::uint32_t sourceId = 0)
{
    LogChannelInfoPtr channel = LogChannelInfo::create();
    channel->name = name;
    channel->sourceKind = kind;
    channel->flags |= flags;
    channel->sourceId = sourceId;
    return channel;
}

// Adds inputs with running addresses.
class InputAdder
{
public:
    explicit InputAdder(LoggerSetupStu& setup) : setup_(setup) {}

    // Each call takes the next address, two further on, so inserting or moving an input shifts the
    // addresses of those added after it. In fillRq99, "Analogue 1" gets 0xFC00 and, 24 inputs
    // later, "Temperature 1" gets 0xFC30.
    LogChannelInfoPtr add(LogChannelInfoPtr channel)
    {
        channel->address = address_;
        address_ += 2;
        setup_.addInput(channel);
        return channel;
    }
    // Leaves the running address alone, so fixed inputs can be mixed in without shifting the
    // others.
    LogChannelInfoPtr addAt(LogChannelInfoPtr channel, std::uint32_t address)
    {
        channel->address = address;
        setup_.addInput(channel);
        return channel;
    }
    // Per consecutive group of four inputs one identifier register; the
    // register's upper eleven bits are the CAN identifier.
    void addCanBlock(const wchar_t* format, int first, std::uint32_t kind,
                     const std::uint16_t* registers, int groups)
    {
        // The registers array must hold at least `groups` entries, as its length is not passed.
        // Dividing by 32 drops the low five bits: register 0x9780 gives identifier 0x4BC for
        // inputs 0 to 3, and the next register serves inputs 4 to 7.
        for (int i = 0; i < groups * 4; ++i)
            add(makeInput(numbered(format, first + i), kind, kCan, registers[i / 4] / 32u));
    }

private:
    LoggerSetupStu& setup_;
    std::uint32_t address_ = kFirstAddress;
};

// An input whose address is given outright instead of taken from the running count.
struct FixedInput
{
    const wchar_t* name;
    std::uint32_t address;
};

// The status, string and checksum inputs of the RQ99 family, after the
// running ones.
constexpr std::array<FixedInput, 5> kStatusInputs = {{
    {L"Logger Status Raw", 0xD99C},
    {L"ECU String 1", 0xDBD7},
    {L"ECU String 2", 0xDBD1},
    {L"ECU String 3", 0xDCD7},
    {L"Logger CheckSum", 0xDBC0},
}};

void addStatusInputs(InputAdder& inputs)
{
    for (const FixedInput& input : kStatusInputs)
        inputs.addAt(makeInput(korr::String(input.name), 3, 0, kSourceInternal), input.address);
}

// Returns the first input with exactly this name, or an empty pointer when there is none.
LogChannelInfoPtr inputNamed(LoggerSetupStu& setup, const korr::String& name)
{
    for (std::size_t i = 0; i < setup.inputCount(); ++i)
        if (const LogChannelInfoPtr channel = setup.input(i); channel && channel->name == name)
            return channel;
    return {};
}

// The source input must already be in the setup under exactly this name; otherwise setSource
// receives an empty pointer. Renaming an input therefore means changing the name given here as
// well.
LogChannelInfoPtr makeLogged(LoggerSetupStu& setup, const korr::String& name,
                             const korr::RCPtr<LogSensorInfo>& sensor, const korr::String& source)
{
    LogChannelInfoPtr channel = LogChannelInfo::create();
    channel->name = name;
    channel->setSensor(sensor);
    channel->setSource(inputNamed(setup, source));
    return channel;
}

// The sensors and logged channels of the status and string inputs.
void addCommonSensorsAndLogged(LoggerSetupStu& setup)
{
    // One sensor object serves all three "ECU String" channels below, so a change to it affects
    // each of them.
    korr::RCPtr<LogSensorInfo> text(new LogSensorInfo());
    text->setName(korr::String(wxT("8 byte string")));
    text->setSensorKind(kWordSensor);
    text->setWord(8); // the string length
    setup.addSensor(text);

    struct State
    {
        std::uint16_t number;
        std::uint64_t value;
        const wchar_t* label;
    };
    // The number does not follow from the mask value: "Card In" pairs number 5 with mask 1, "Setup
    // Failure" number 1 with mask 16. Both are stored in the entry, so they have to be kept in
    // step by hand.
    static constexpr std::array<State, 5> kStates = {{
        {5, 1, L"Card In"},
        {4, 2, L"Card Full"},
        {3, 4, L"Recording"},
        {2, 8, L"Write Protected"},
        {1, 16, L"Setup Failure"},
    }};
    korr::RCPtr<LogSensorInfo> status(new LogSensorInfo());
    status->setName(korr::String(wxT("Logger Status")));
    status->setSensorKind(kStatesSensor);
    vellora::BitString states;
    for (const State& s : kStates) {
        vellora::BitString::Entry entry;
        entry.bit = s.number;
        entry.mask = s.value;
        entry.name = korr::String(s.label);
        states.append(entry);
    }
    status->setBitString(states);
    setup.addSensor(status);

    const korr::String statusName(wxT("Logger Status"));
    // The logged channel and its input have different names here, while the string channels below
    // share the name of their input.
    LogChannelInfoPtr logged =
        makeLogged(setup, statusName, status, korr::String(wxT("Logger Status Raw")));
    logged->displayCode = 2;
    setup.addLoggedChannel(logged);
    for (int n = 1; n <= 3; ++n) {
        const korr::String name = numbered(L"ECU String %0", n);
        LogChannelInfoPtr string = makeLogged(setup, name, text, name);
        string->displayCode = 2;
        setup.addLoggedChannel(string);
    }
}

// The configuration of the RQ99 family and the HB90: both serial option
// bytes 0, and for the RQ99 family eight entries.
void applyConfig(LoggerSetupStu& setup, bool eightEntries)
{
    // Works on a copy and writes it back, so settings not touched here keep their values. The
    // resize keeps entries already in the list, up to eight, and fills the rest with default ones.
    LoggerSettingsRecord config = setup.loggerConfig();
    config.serialOptions = {0, 0};
    if (eightEntries)
        config.busList.resize(8);
    setup.setSerialConfig(config);
}

// The first pair of members is set in either case, the second only with bothPairs, which fillRq2
// and fillRq3 ask for and fillRq1 does not.
void applyPortSettings(LoggerSetupStu& setup, bool bothPairs)
{
    LoggerSettingsRecord config = setup.loggerConfig();
    config.member6008 = kPortSettingA;
    config.member6009 = kPortSettingB;
    if (bothPairs) {
        config.member6063 = kPortSettingA;
        config.member6064 = kPortSettingB;
    }
    setup.setSerialConfig(config);
}

// These inputs go straight to the setup without InputAdder, so they get no running address.
void addSerialInputs(LoggerSetupStu& setup)
{
    for (int n = 1; n <= 28; ++n)
        setup.addInput(makeInput(numbered(L"Serial %0", n), 1));
}

// The identifier registers of the CAN inputs, one per group of four.
constexpr std::array<std::uint16_t, 10> kRq99CanRegisters = {
    0x9780, 0x9680, 0x9580, 0x9480, 0xCAA0, 0xCBB0, 0xCCC0, 0xCDD0, 0xCEE0, 0xCFF0};
// Each differs from its counterpart above only in the low five bits, which addCanBlock drops. "CAN
// 41" thus has the same identifier as "CAN 1", and the two blocks are told apart by their source
// kind, 1 against 0.
constexpr std::array<std::uint16_t, 10> kRq99SecondCanRegisters = {
    0x9782, 0x9682, 0x9582, 0x9482, 0xCAA2, 0xCBB2, 0xCCC2, 0xCDD2, 0xCEE2, 0xCFF2};
// Thirteen registers of four inputs make 52, which is why the second block in fillRq99L2 starts at
// 53. A change of length must be carried into the group count and that first number.
constexpr std::array<std::uint16_t, 13> kL2FirstCanRegisters = {
    0xB000, 0xB020, 0xB040, 0xB060, 0xB080, 0xB0A0, 0xB0C0,
    0xB0E0, 0xB100, 0xB120, 0xB140, 0xE000, 0xE020};
constexpr std::array<std::uint16_t, 13> kL2SecondCanRegisters = {
    0x9882, 0x99A2, 0x9AA2, 0x9BC2, 0xDD02, 0x9642, 0x9762,
    0x9CE2, 0x9DF2, 0x9EF2, 0x9F22, 0x9F42, 0xA002};

// The sequence of the loops fixes the address map: "CAN 1" is the 40th input and gets 0xFC4E, "CAN
// 41" is the 100th and gets 0xFCC6. Append new running inputs after the last loop to keep the
// existing addresses.
void fillRq99(LoggerSetupStu& setup, std::uint16_t type)
{
    setup.setSetupType(type);
    InputAdder inputs(setup);
    for (int n = 1; n <= 24; ++n)
        inputs.add(makeInput(numbered(L"Analogue %0", n), 2,
                             n <= 8    ? 0
                             : n <= 16 ? kGroup1
                                       : kGroup2,
                             kSourceAnalogue));
    for (int n = 1; n <= 8; ++n)
        inputs.add(makeInput(numbered(L"Temperature %0", n), 2, 0, kSourceAnalogue));
    for (int n = 1; n <= 6; ++n)
        inputs.add(makeInput(numbered(L"Speed %0", n), 6, 0, kSourceSpeed));
    inputs.add(makeInput(korr::String(wxT("Distance Raw")), 6, 0, kSourceSpeed));
    inputs.addCanBlock(L"CAN %0", 1, 0, kRq99CanRegisters.data(), 10);
    for (int n = 1; n <= 20; ++n)
        inputs.add(makeInput(numbered(L"Serial %0", n), 4, 0, kSourceSerial));
    inputs.addCanBlock(L"CAN %0", 41, 1, kRq99SecondCanRegisters.data(), 10);
    // The numbering goes on from the speed inputs above, but these four have kind 3 and the
    // internal source code instead of kind 6 and the speed one.
    for (int n = 7; n <= 10; ++n)
        inputs.add(makeInput(numbered(L"Speed %0", n), 3, 0, kSourceInternal));
    for (int n = 5; n <= 10; ++n)
        inputs.add(makeInput(numbered(L"Internal %0", n), 3, 0, kSourceInternal));
    // Has to come before addCommonSensorsAndLogged, which looks these inputs up by name.
    addStatusInputs(inputs);
    addCommonSensorsAndLogged(setup);
    applyConfig(setup, true);
}

// A fresh InputAdder starts at 0xFC00 again, so "CAN1" gets that address and "CAN53", after 52
// inputs, 0xFC68. The names have no space before the number, unlike those of fillRq99.
void fillRq99L2(LoggerSetupStu& setup)
{
    setup.setSetupType(setuptype::RQ99L2);
    InputAdder inputs(setup);
    inputs.addCanBlock(L"CAN%0", 1, 0, kL2FirstCanRegisters.data(), 13);
    inputs.addCanBlock(L"CAN%0", 53, 1, kL2SecondCanRegisters.data(), 13);
    addStatusInputs(inputs);
    addCommonSensorsAndLogged(setup);
    applyConfig(setup, true);
}

void fillHb90(LoggerSetupStu& setup)
{
    setup.setSetupType(setuptype::HB90);
    for (int n = 1; n <= 127; ++n) {
        LogChannelInfoPtr channel = makeInput(numbered(L"Internal %0", n), 3);
        // The index counts from 0 while the name counts from 1: "Internal 127" has index 126.
        channel->internalIndex = std::uint32_t(n - 1);
        setup.addInput(channel);
    }
    // Passing false leaves the bus list as it is and resets just the serial options.
    applyConfig(setup, false);
}

void fillRq1(LoggerSetupStu& setup)
{
    setup.setSetupType(setuptype::RQ1);
    addSerialInputs(setup);
    applyPortSettings(setup, false);
}

void fillRq2(LoggerSetupStu& setup)
{
    setup.setSetupType(setuptype::RQ2);
    addSerialInputs(setup);
    for (int n = 1; n <= 10; ++n)
        setup.addInput(makeInput(numbered(L"Internal %0", n), 3));
    applyPortSettings(setup, true);
}

korr::RCPtr<LogSensorInfo> linearSensor(const wchar_t* name, double gain, double offset)
{
    korr::RCPtr<LogSensorInfo> sensor(new LogSensorInfo());
    sensor->setName(korr::String(name));
    sensor->setSensorKind(kLinearSensor);
    sensor->setScaling(
        vellora::RationalFunction(vellora::Var::ofDouble(gain), vellora::Var::ofDouble(offset),
                                  vellora::Var::ofDouble(0.0), vellora::Var::ofDouble(1.0)));
    return sensor;
}

void fillRq3(LoggerSetupStu& setup, std::uint16_t type)
{
    setup.setSetupType(type);
    addSerialInputs(setup);
    // Makes a kind 3 input in the first channel group with its offset there. "Analogue 1" to
    // "Analogue 4" share offset 0 and 5 to 8 share offset 4; the internal temperature and battery
    // inputs follow at 8 and 12.
    const auto grouped = [&](const korr::String& name, std::uint8_t offset) {
        LogChannelInfoPtr channel = makeInput(name, 3, kGroup1);
        channel->groupOffset = offset;
        setup.addInput(channel);
    };
    for (int n = 1; n <= 8; ++n)
        grouped(numbered(L"Analogue %0", n), n <= 4 ? 0 : 4);
    grouped(korr::String(wxT("Internal Temp")), 8);
    grouped(korr::String(wxT("Internal Vbatt")), 12);
    setup.addInput(makeInput(korr::String(wxT("Status")), 6));
    applyPortSettings(setup, true);

    const korr::RCPtr<LogSensorInfo> temperature =
        linearSensor(L"Internal Temp", 0.0413262, -20.5128205);
    const korr::RCPtr<LogSensorInfo> battery = linearSensor(L"Battery 12v", 0.00491575, 0.0);
    setup.addSensor(temperature);
    setup.addSensor(battery);
    setup.addSensor(linearSensor(L"Analogue 5v", 0.001221, 0.0));

    // Both logged channels are created with their rate off, so they are in the setup but not yet
    // given a logging rate.
    const LogRate off(LogRate::Off, korr::RationalS64{1, 1});
    // The source is the "Internal Vbatt" input added above; "CJT" below takes "Internal Temp" in
    // the same way.
    LogChannelInfoPtr volts = makeLogged(setup, korr::String(wxT("Battery")), battery,
                                         korr::String(wxT("Internal Vbatt")));
    volts->setNativeUnit(
        korr::units::UnitRef(korr::String(wxT("V")), korr::String(wxT("voltage"))));
    volts->setRate(off);
    setup.addLoggedChannel(volts);
    LogChannelInfoPtr cjt = makeLogged(setup, korr::String(wxT("CJT")), temperature,
                                       korr::String(wxT("Internal Temp")));
    cjt->setNativeUnit(
        korr::units::UnitRef(korr::String(wxT("C")), korr::String(wxT("temperature"))));
    cjt->setRate(off);
    setup.addLoggedChannel(cjt);
}

} // namespace

// Must list the same types as the switch in fillDefaultContent, since neither is derived from the
// other. A new model needs a case in both.
bool hasDefaultContent(std::uint16_t type)
{
    switch (type) {
    case setuptype::RQ99:
    case setuptype::RQ39:
    case setuptype::RQ99P:
    case setuptype::RQ99L2:
    case setuptype::HB90:
    case setuptype::RQ1:
    case setuptype::RQ2:
    case setuptype::RQ3:
    case setuptype::BUNOX3:
        return true;
    default:
        return false;
    }
}

// On false the setup has not been touched, which lets LoggerSetupContentBuilder::fill go on to its
// own builders. Types that share a fill function pass their type along, because that function must
// set the one requested.
bool fillDefaultContent(LoggerSetupStu& setup, std::uint16_t type)
{
    switch (type) {
    case setuptype::RQ99:
    case setuptype::RQ39:
    case setuptype::RQ99P:
        fillRq99(setup, type);
        return true;
    case setuptype::RQ99L2:
        fillRq99L2(setup);
        return true;
    case setuptype::HB90:
        fillHb90(setup);
        return true;
    case setuptype::RQ1:
        fillRq1(setup);
        return true;
    case setuptype::RQ2:
        fillRq2(setup);
        return true;
    case setuptype::RQ3:
    case setuptype::BUNOX3:
        fillRq3(setup, type);
        return true;
    default:
        return false;
    }
}

} // namespace lumo
