/*
 * Reads a sensor's name, its calibration expression and its value range from a Zephrin5 item tree,
 * and turns them into the description of a math channel. Reading fills the tokens, input names and
 * range; describing then prints the tokens as script text and copies the range and flags into the
 * channel. The describing methods are const and work from what was read before.
 */
#include "analysis/logs/SensorChannelDescription.h"

#include "analysis/logs/StfFormat.h"

#include <algorithm>
#include <bit>

namespace lumo {

namespace {

// Used both for the sensor's own name and for the name in each entry of its name table.
constexpr std::uint16_t kVidName = 1002;
constexpr std::uint16_t kRefCalibration = 65;
constexpr std::uint16_t kTidNameEntry = 112;
constexpr std::uint16_t kVidNameIndex = 1052;
constexpr std::uint16_t kVidLimitsFromData = 1082;
constexpr std::uint16_t kVidDeclaredMinimum = 1005;
constexpr std::uint16_t kVidDeclaredMaximum = 1006;
constexpr std::uint16_t kVidRangeFirst = 1087;
constexpr std::uint16_t kVidRangeSecond = 1088;
constexpr std::uint16_t kTidToken = 110;
constexpr std::uint16_t kVidTokenCode = 1055;
constexpr std::uint16_t kVidTokenConstant = 1056;

} // namespace

bool SensorChannelDescription::read(const Zephrin5::Item& sensor)
{
    name_ = stf::utf16Or(sensor, kVidName, korr::String());
    if (!sensor.isDetached()) {
        const Zephrin5::Item calibration(ZP5_getReference(sensor.handle(), kRefCalibration));
        if (calibration.handle() && !calibration.isDetached())
            readCalibration(calibration);
    }
    // Must follow readCalibration, which clears names_ and would wipe a table read earlier.
    readNameTable(sensor);
    return true;
}

bool SensorChannelDescription::readCalibration(const Zephrin5::Item& calibration)
{
    tokens_.clear();
    names_.clear();
    // Preset to 1 so that a missing value counts as limits from data; only a stored 0 turns that
    // off.
    std::uint8_t limits = 1;
    limitsFromData_ = !(stf::readExact(calibration, kVidLimitsFromData, limits) && limits == 0);
    // The declared pair counts only when both values can be read, and it then overrides the flag.
    // Otherwise the second pair is tried and the flag stays as decided above.
    const bool first = stf::readExact(calibration, kVidDeclaredMinimum, range_[0]);
    if (first && stf::readExact(calibration, kVidDeclaredMaximum, range_[1])) {
        limitsFromData_ = false;
    } else {
        stf::readExact(calibration, kVidRangeFirst, range_[0]);
        stf::readExact(calibration, kVidRangeSecond, range_[1]);
    }
    if (calibration.isDetached())
        return false;
    const std::uint32_t count = calibration.childCount(kTidToken);
    std::int32_t inputs = 0;
    for (const Zephrin5::Item token : Zephrin5::ItemChildren(calibration, kTidToken)) {
        if (tokens_.size() >= kMaxTokens)
            break;
        std::int16_t code = 0;
        double constant = 0.0;
        if (stf::readExact(token, kVidTokenCode, code)) {
            // Positive codes are kept. Any other code marks an input, and its stored value is
            // replaced by a running number counted downwards from 0: codes 5, 0, 0, 3 become 5, 0,
            // -1, 3.
            if (code >= 1)
                tokens_.push_back({code, 0.0});
            else
                tokens_.push_back({-inputs++, 0.0});
        } else if (stf::readExact(token, kVidTokenConstant, constant)) {
            tokens_.push_back({kConstantCode, constant});
        }
    }
    // Tells whether token children exist, even if none of them gave a usable token.
    return count > 0;
}

void SensorChannelDescription::readNameTable(const Zephrin5::Item& sensor)
{
    if (sensor.isDetached())
        return;
    for (const Zephrin5::Item entry : Zephrin5::ItemChildren(sensor, kTidNameEntry)) {
        std::uint16_t index = 0;
        // Indexes are 1-based, so 0 is refused before the subtraction below, and the upper bound
        // limits how far a stored index can grow the table.
        if (!stf::readExact(entry, kVidNameIndex, index) || index == 0 || index > kMaxNames)
            continue;
        // Entries may come in any order: index 3 arriving first makes three names, the first two
        // empty until their entries are read. A repeated index overwrites the earlier name.
        if (names_.size() < index)
            names_.resize(index);
        names_[index - 1] = stf::utf16Or(entry, kVidName, korr::String());
    }
}

std::vector<LoggerToken> SensorChannelDescription::loggerTokens() const
{
    std::vector<LoggerToken> out;
    out.reserve(tokens_.size());
    // A constant travels as the bit pattern of its double, so 1.0 becomes 0x3FF0000000000000;
    // other tokens carry 0.
    for (const Token& token : tokens_)
        out.push_back({token.code, token.code == kConstantCode
                                       ? std::bit_cast<std::uint64_t>(token.value)
                                       : std::uint64_t(0)});
    return out;
}

korr::String SensorChannelDescription::expressionText(const MathHooks* hooks) const
{
    if (tokens_.empty())
        return korr::String();
    return printLoggerExpression(hooks, loggerTokens(), names_);
}

void SensorChannelDescription::describeChannel(const LogChannelInfoPtr& channel,
                                               const MathHooks* hooks,
                                               SensorChannelRegistry* registry) const
{
    if (!channel)
        return;
    LogChannelInfo& description = *channel;
    description.name = name_;
    description.sourceKind = kChannelKind;
    description.rawField.setRawType(kDoubleRawType);
    // Flags are set and cleared one by one, so the channel's other flags survive.
    description.flags |= LogChannelInfoFields::kMathChannel;
    description.flags &= ~LogChannelInfoFields::kValueField;
    description.script = expressionText(hooks);
    if (limitsFromData_)
        description.flags |= LogChannelInfoFields::kAutoRange;
    else
        description.flags &= ~LogChannelInfoFields::kAutoRange;
    // The stored pair is put in order, while the registry below gets the range as read: 10 and -5
    // are stored as -5 and 10 but registered as 10 and -5.
    description.storedMinimum = std::min(range_[0], range_[1]);
    description.storedMaximum = std::max(range_[0], range_[1]);
    // Comes last, so the registry receives a channel whose description is already filled in.
    if (registry)
        registry->registerChannel(channel, kChannelKind, range_[0], range_[1]);
}

} // namespace lumo
