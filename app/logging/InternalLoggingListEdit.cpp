/*
 * Labels the slots of a logging setup by class, turns them into JSON text and back, removes
 * repeats, sorts them by rate and works out run time and sample rates. A slot has a channel code,
 * possibly a rate option, and a linked object held beside the code, so code that moves or replaces
 * a channel has to take care of the link too. Paste, duplicate clearing and sorting hold a Batch
 * while they write; copying, labels and the rate figures only read. Nothing is kept here between
 * calls: the state lives in the setup and its calibration.
 */
#include "app/logging/InternalLoggingListEdit.h"

#include "core/foundation/base/NarrowCast.h"
#include "core/foundation/json/JsonValue.h"
#include "ecu/definition/InternalLoggingSetup.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Option.h"
#include "ecu/objects/Parameter.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>

namespace txcore {

namespace logedit {
namespace {

using vellora::EcuComCode;
using vellora::EcuDataRef;
using vellora::InternalLoggingSetup;

// Passed with every direct option write below, so rate and channel changes share one write state.
constexpr std::uint8_t kUndoable = 2;

// Holds the calibration for one scope. The release sits in the destructor so that it also runs
// when a paste throws halfway, which keeps retain and release paired.
class Batch
{
public:
    explicit Batch(const InternalLoggingSetup& log)
        : calibration_(log.definition() ? log.definition()->calibration() : nullptr)
    {
        if (calibration_)
            calibration_->retain();
    }
    ~Batch()
    {
        if (calibration_)
            calibration_->release();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    // Null when the setup has no definition or the definition has no calibration; constructor and
    // destructor then do nothing.
    vellora::ICalibration* calibration_;
};

// Signed and floating values pass through narrow_cast, so -1 throws instead of turning into a huge
// address. Callers that want fewer bits mask the result themselves.
std::uint64_t unsignedNumber(const korr::JsonValue& value)
{
    if (value.isBool())
        return value.boolValue() ? 1 : 0;
    if (!value.isNumber())
        throw std::logic_error("JsonNumber: Unhandled type");
    const korr::JsonNumber& n = value.number();
    switch (n.kind) {
    case korr::JsonNumber::Unsigned:
        return n.u;
    case korr::JsonNumber::Signed:
        return korr::narrow_cast<std::uint64_t>(n.i);
    default:
        return korr::narrow_cast<std::uint64_t>(n.d);
    }
}

// The pointer leads into the object's own members, so it holds only while the parsed document is
// alive and unchanged. Null stands for an absent key.
const korr::JsonValue* member(const korr::JsonValue& object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.members().end() ? nullptr : &it->value;
}

bool flag(const korr::JsonValue& object, std::string_view key)
{
    const korr::JsonValue* value = member(object, key);
    if (!value)
        return false;
    if (value->isBool())
        return value->boolValue();
    // A number other than 0 sets the flag; text or null under the key throws from unsignedNumber.
    return unsignedNumber(*value) != 0;
}

// Sizes 0 to 4 are their own code and 8, 16 and 32 follow as 5, 6 and 7, so the result fits in
// three bits. A size of 6 gives 0, which the other functions read as no size.
std::uint8_t sizeCodeOf(std::uint32_t size)
{
    if (size <= 4)
        return std::uint8_t(size);
    switch (size) {
    case 8:
        return 5;
    case 16:
        return 6;
    case 32:
        return 7;
    default:
        return 0;
    }
}

// The numbers and flags of an element are converted before its first write, so a value that throws
// leaves this slot as it was.
void pasteElement(const InternalLoggingSetup& log, int row, const korr::JsonValue& element)
{
    if (element.isNull()) {
        log.linkSlot(row, nullptr);
        return;
    }
    // An element that is neither null nor an object changes nothing, yet pasteLogSlots still
    // counts it and moves on by one row.
    if (!element.isObject())
        return;
    std::uint8_t flags = 0;
    if (const korr::JsonValue* size = member(element, "size"))
        flags = sizeCodeOf(korr::narrow_cast<std::uint32_t>(unsignedNumber(*size)));
    if (flag(element, "float"))
        flags |= EcuComCode::kFloat;
    if (flag(element, "signed"))
        flags |= EcuComCode::kSigned;
    const bool swap = flag(element, "swap");
    if (swap)
        flags |= EcuComCode::kSwap;

    EcuComCode code;
    vellora::Parameter* parameter = nullptr;
    if (const korr::JsonValue* literal = member(element, "literal")) {
        // Only the low byte of a literal is kept: 300 (0x12C) becomes 44 (0x2C). The kInvalid bit
        // is what marks the code as a literal and not an address.
        code = EcuComCode(std::uint32_t(unsignedNumber(*literal) & 0xFF),
                          std::uint8_t(flags | EcuComCode::kInvalid));
    } else {
        std::uint32_t address = 0;
        if (const korr::JsonValue* addr = member(element, "addr"))
            address = std::uint32_t(unsignedNumber(*addr) & 0xFFFFFFFFu);
        code = EcuComCode(address, flags);
        if (const korr::JsonValue* name = member(element, "name"); name && name->isString())
            parameter =
                log.definition()->findParameterNoCase(korr::String::fromUtf8(name->string()));
    }
    if (log.channel(row)) {
        // The code goes in before the name is looked at, so a slot whose parameter is not found
        // still records the pasted address.
        log.setSlotComcode(row, code);
        if (parameter) {
            const EcuDataRef own = parameter->address(-1);
            // When the pasted range overlaps the named parameter, the two agree: the pasted code
            // stays, even if it covers only part of the parameter, and just the link is
            // remembered. Otherwise the name wins over the address and the slot is linked to the
            // parameter itself.
            if (code.isValid() && code.sizeCode() != 0 && own.overlaps(code.toDataRef())) {
                log.cacheLinkedObject(row, parameter);
            } else if (log.linkSlot(row, parameter)) {
                // The code is read back after linking and only its swap bit is replaced by the
                // element's, so address, size and the other flags stay as linkSlot left them.
                EcuComCode linked = log.slotComcode(row);
                linked = EcuComCode(linked.address(),
                                    std::uint8_t((linked.flags() & ~EcuComCode::kSwap) |
                                                 (swap ? EcuComCode::kSwap : 0)));
                log.setSlotComcode(row, linked);
            }
        }
    }
    // The rate does not depend on the channel: it is also written for literals and for slots
    // without a channel option.
    if (const korr::JsonValue* rate = member(element, "rate"); rate && rate->isString())
        if (vellora::Option* option = log.rate(row))
            option->writeText(korr::String::fromUtf8(rate->string()), {}, kUndoable);
}

// Literals share one key, empty slots another.
std::tuple<int, std::uint16_t, std::uint32_t, std::uint32_t> duplicateKey(const EcuComCode& code)
{
    // The leading number keeps the three kinds apart, so a real range at page 0, address 0 cannot
    // match an empty slot.
    if (code.sizeCode() == 0 && code.isValid())
        return {0, 0, 0, 0};
    if (!code.isValid())
        return {1, 0, 0, 0};
    // The size is part of the key, so 2 bytes and 4 bytes at 0x1000 are different. The flags are
    // not, so the same bytes recorded signed and unsigned count as duplicates.
    const EcuDataRef ref = code.toDataRef();
    return {2, ref.page, ref.address, ref.size};
}

} // namespace
} // namespace logedit

using namespace logedit;

LogSlotClass logSlotClass(const vellora::InternalLoggingSetup& log, int slot)
{
    if (log.formatCode() == vellora::InternalLoggingSetup::kFormatLinear)
        return LogSlotClass::Linear;
    // The classes lie one after the other. With 4 fast and 8 medium slots, 0 to 3 are fast, 4 to
    // 11 medium, and 12 onwards slow.
    if (slot < log.fastCount())
        return LogSlotClass::Fast;
    if (slot < log.fastCount() + log.mediumCount())
        return LogSlotClass::Medium;
    return LogSlotClass::Slow;
}

korr::String logSlotClassLabel(const vellora::InternalLoggingSetup& log, int slot)
{
    switch (logSlotClass(log, slot)) {
    case LogSlotClass::Linear:
        return korr::String(korr::translate("Channel %0")).arg(slot + 1);
    case LogSlotClass::Fast:
        return korr::String(korr::translate("Fast %0")).arg(slot + 1);
    case LogSlotClass::Medium:
        // The slots of the classes before are taken off: with 4 fast and 8 medium slots, slot 4 is
        // "Medium 1" and slot 12 is "Slow 1" (12 - 4 - 8 + 1).
        return korr::String(korr::translate("Medium %0")).arg(slot - log.fastCount() + 1);
    case LogSlotClass::Slow:
    default:
        return korr::String(korr::translate("Slow %0"))
            .arg(slot - log.fastCount() - log.mediumCount() + 1);
    }
}

int firstEmptyLogSlot(const vellora::InternalLoggingSetup& log)
{
    for (int slot = 0; slot < log.slotCount(); ++slot)
        if (log.slotComcode(slot).sizeCode() == 0)
            return slot;
    return -1;
}

// Names are appended to the caller's list without clearing it, and only for rows with an address
// and a linked object, so the list does not line up with the rows.
std::string copyLogSlots(const vellora::InternalLoggingSetup& log, const std::vector<int>& rows,
                         std::vector<korr::String>* names)
{
    korr::JsonValue loggedArray(korr::JsonValue::Array);
    korr::JsonValue::Elements& logged = loggedArray.elements();
    for (int row : rows) {
        const EcuComCode code = log.slotComcode(row);
        if (code.sizeCode() == 0) {
            logged.emplace_back(korr::JsonValue::Null);
            continue;
        }
        korr::JsonValue::Members element;
        if (!code.isValid()) {
            element.push_back({"literal", korr::JsonValue(std::uint64_t(code.address()))});
        } else {
            element.push_back({"addr", korr::JsonValue(std::uint64_t(code.address()))});
            if (vellora::EcuObject* linked = log.linkedObject(row)) {
                const korr::String name = linked->displayName();
                element.push_back({"name", korr::JsonValue(name.toUtf8())});
                if (names)
                    names->push_back(name);
            }
        }
        element.push_back({"size", korr::JsonValue(std::uint64_t(code.size()))});
        element.push_back({"float", korr::JsonValue((code.flags() & EcuComCode::kFloat) != 0)});
        element.push_back({"swap", korr::JsonValue((code.flags() & EcuComCode::kSwap) != 0)});
        element.push_back({"signed", korr::JsonValue((code.flags() & EcuComCode::kSigned) != 0)});
        // An empty rate text is left out, so a later paste does not touch the target's rate.
        if (vellora::Option* rate = log.rate(row))
            if (const korr::String text = rate->valueText({}); !text.empty())
                element.push_back({"rate", korr::JsonValue(text.toUtf8())});
        logged.emplace_back(element);
    }
    korr::JsonValue::Members root;
    root.push_back({"logged", std::move(loggedArray)});
    return korr::toJsonText(root, true);
}

std::optional<int> pasteLogSlots(const vellora::InternalLoggingSetup& log, std::string_view text,
                                 int row)
{
    // The text is judged before the batch opens, so a refused text touches neither the slots nor
    // the calibration.
    korr::JsonValue document;
    if (document.parse(text).code != korr::parsers::ErrorCode::None || !document.isObject())
        return std::nullopt;
    const korr::JsonValue::Elements* logged = document.memberArray("logged");
    if (!logged)
        return std::nullopt;
    const Batch batch(log);
    int applied = 0;
    for (const korr::JsonValue& element : *logged) {
        // With 12 slots, five elements pasted at row 10 fill rows 10 and 11 and the result is 2. A
        // negative row gives 0.
        if (row < 0 || row >= log.slotCount())
            break;
        pasteElement(log, row, element);
        ++applied;
        ++row;
    }
    return applied;
}

void clearDuplicateLogSlots(const vellora::InternalLoggingSetup& log)
{
    const Batch batch(log);
    std::set<std::tuple<int, std::uint16_t, std::uint32_t, std::uint32_t>> seen;
    for (int slot = 0; slot < log.slotCount(); ++slot) {
        if (!log.channel(slot))
            continue;
        // The insert fails for a key already seen, so the lowest slot of each group keeps its
        // channel.
        if (!seen.insert(duplicateKey(log.slotComcode(slot))).second)
            log.linkSlot(slot, nullptr);
    }
}

void orderLogSlotsByRate(const vellora::InternalLoggingSetup& log)
{
    if (!log.hasRateSlots())
        return;
    struct Record
    {
        vellora::Var rate;
        vellora::Var channel;
        vellora::EcuObject* linked;
    };
    const Batch batch(log);
    std::vector<int> slots;
    std::vector<Record> records;
    for (int slot = 0; slot < log.slotCount(); ++slot) {
        vellora::Option* channel = log.channel(slot);
        vellora::Option* rate = log.rate(slot);
        if (!channel || !rate)
            continue;
        const vellora::Var raw = channel->readRaw({});
        // The rate of an empty slot is reset before it is read into the record below; otherwise
        // the slot would be sorted by a leftover rate.
        if (raw.isUndefined() || raw.toDouble() == 0) {
            if (rate->defaults().empty())
                rate->writeRaw(vellora::Var::ofUInt32(255), {}, kUndoable);
            else
                rate->writeRaw(rate->defaults().front(), {}, kUndoable);
        }
        slots.push_back(slot);
        // All slots are read before the second loop writes any, since that loop overwrites
        // contents that a later slot may still need.
        records.push_back({rate->readRaw({}), raw, log.linkedObject(slot)});
    }
    // Only the slots collected above take part. If slots 0, 1 and 3 have rates 5, 255 and 2, they
    // end up with 2, 5 and 255, and slot 2, lacking an option, is passed over.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a.rate.toDouble() < b.rate.toDouble();
    });
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const int slot = slots[i];
        vellora::Option* channel = log.channel(slot);
        vellora::Option* rate = log.rate(slot);
        const vellora::EcuObject* before = log.linkedObject(slot);
        // Equal values are not written again, so slots already in place add no changes here.
        if (rate->readRaw({}) != records[i].rate)
            rate->writeRaw(records[i].rate, {}, kUndoable);
        if (channel->readRaw({}) != records[i].channel)
            channel->writeRaw(records[i].channel, {}, kUndoable);
        if (before != records[i].linked)
            log.cacheLinkedObject(slot, records[i].linked);
    }
}

LoggingRates computeLoggingRates(const vellora::InternalLoggingSetup& log, std::uint64_t memory,
                                 double f)
{
    using Setup = vellora::InternalLoggingSetup;
    LoggingRates rates;
    if (f == 0 || std::isnan(f))
        return rates;
    rates.valid = true;
    const int type = log.formatCode();
    // The bytes of one full round, in which the slowest class is sampled once; r below is the
    // number of whole rounds that fit in the memory.
    std::uint64_t b = 0;
    if (type == Setup::kFormatV006) {
        b = 512;
    } else {
        std::uint64_t fastBytes = 0, otherBytes = 0, fastUsed = 0, otherUsed = 0;
        for (int slot = 0; slot < log.slotCount(); ++slot) {
            const std::uint32_t size = log.slotSize(slot);
            const bool fast = slot < log.fastCount();
            (fast ? fastBytes : otherBytes) += size;
            (fast ? fastUsed : otherUsed) += size != 0;
        }
        // For kFormatZr80 a used slot counts 2 bytes whatever its size, and fast slots come 16
        // times a round; the other formats count real bytes, with fast slots 8 times. The factors
        // must match the slow rates below, a sixteenth and an eighth of the fast rate.
        b = type == Setup::kFormatZr80 ? 16 * (2 * fastUsed) + 2 * otherUsed
                                       : 8 * fastBytes + otherBytes;
    }
    const std::uint64_t m = memory == 0 ? 524288 : memory;
    std::uint64_t r = 0;
    // For kFormatZr80, 2044 of every 2048 bytes count: 524288 bytes give 256 * 2044 = 523264.
    // Without any sized slot b is 0, and the division is skipped.
    if (b > 0)
        r = type == Setup::kFormatZr80 ? ((m / 2048) * 2044) / b : m / b;
    // Converting a double that is out of range for 64 bits is undefined in C++, so negative
    // values, NaN and anything from 1.8e19, just below 2^64, become 0.
    const auto trunc64 = [](double v) -> std::uint64_t {
        return v > 0 && v < 1.8e19 ? std::uint64_t(std::trunc(v)) : 0;
    };
    const double h = std::trunc(f * 41 / 10);
    switch (type) {
    case Setup::kFormatLinear: {
        const int n = log.linkedCount();
        if (n == 0) {
            rates.runTime = 0;
            rates.fast = 1000;
        } else {
            // Each linked channel takes 2 bytes a round. With 524288 bytes, 10 channels and f =
            // 2.5, 26214 rounds last 65535 ms, and the period of 25 ms gives 40 samples a second.
            rates.runTime = trunc64(double(m / (2 * std::uint64_t(n))) * f);
            // Below one millisecond per round the ECU still takes one.
            const double period = std::max(1.0, std::trunc(n * f));
            rates.fast = 1000 / period;
        }
        break;
    }
    case Setup::kFormatV006:
        rates.runTime = trunc64(8 * h * double(r));
        if (f > 0) {
            rates.fast = 1000 / f;
            rates.medium = rates.fast * 0.25;
            rates.slow = rates.fast * 0.03125;
            rates.runTime = trunc64(double(m / 16) * f);
        }
        break;
    case Setup::kFormatZr80:
        if (f > 0) {
            rates.fast = 1000 / f;
            rates.slow = rates.fast * 0.0625;
            rates.runTime = trunc64(double(r) * f * 16);
        }
        break;
    default: {
        // A fast period that truncates to 0 ms counts as 1 ms.
        const double period = h == 0 ? 1 : h;
        rates.fast = 1000 / period;
        rates.slow = 1000 / (8 * period);
        // Four one-byte fast slots and 32 other one-byte slots make b = 64, so 524288 bytes hold
        // 8192 rounds. With f = 10 the period is 41 ms and the run time 8 * 41 * 8192 = 2686976
        // ms.
        rates.runTime = trunc64(8 * period * double(r));
        break;
    }
    }
    return rates;
}

korr::String loggingRunTimeText(std::uint64_t t)
{
    // Whole minutes first, then the rest in seconds: 95500 ms gives 1 and 35.5.
    return korr::String(korr::translate("%1 min %2 sec"))
        .arg(korr::String::Format("%llu", static_cast<unsigned long long>(t / 60000)))
        .arg(korr::String::Format("%.1f", double(t % 60000) / 1000.0));
}

korr::String loggingRateText(double rate)
{
    // Written as a negation so that NaN also gives "-".
    if (!(rate > 0))
        return korr::String("-");
    return korr::String(korr::translate("%1 samples/sec")).arg(korr::String::Format("%.2f", rate));
}

} // namespace txcore
