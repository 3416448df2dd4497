// Sensor items of logger setups: every item of a store is read as a sensor
// description, whatever its values hold, and samples taken from the input
// go through the description's conversions. The store comes from the input
// twice: as a store image (also with its header made consistent), and built
// item by item through the library from the input read as commands:
//   0 tid16        append a child and enter it
//   1 vid len data set a value (len up to 16 bytes)
//   2              leave to the parent
//   3              delete the current item and leave it
// A tid or vid byte below the length of the tables below picks one of the
// ids the sensor reader knows; others are taken as the low byte of an id.
// Every description read is also written into an item of a new store, read
// from there again and its value texts taken. Every item is also read as a
// sensor channel description (its calibration reference, tokens and name
// table), and as a calibration item of its own, and described as a channel.
#include "analysis/logs/LogSensorInfo.h"
#include "analysis/logs/SensorChannelDescription.h"
#include "analysis/math/LoggerExpression.h"
#include "fuzz/Zephrin5Input.h"
#include "platform/zephrin5/Zephrin5.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const std::uint16_t kTids[] = {101, 102, 108, 120, 125, 126, 130, 132,
                               144, 166, 252, 288, 400, 110, 112};
const std::uint16_t kVids[] = {1002, 1004, 1005,  1006,  1007,  1009, 1010, 1011, 1012, 1016, 1025,
                               1031, 1041, 1048,  1135,  1142,  1143, 1144, 4003, 4007, 6050, 6055,
                               6056, 8064, 10016, 13500, 13502, 1052, 1055, 1056, 1082, 1087, 1088};

class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint64_t word()
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= std::uint64_t(byte()) << (8 * i);
        return value;
    }
    std::uint16_t id(const std::uint16_t* table, std::size_t count)
    {
        const std::uint8_t b = byte();
        return b < count ? table[b] : std::uint16_t(b | (byte() << 8));
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void exercise(const lumo::LogSensorInfo& sensor, std::uint64_t raw)
{
    for (unsigned size = 0; size <= 9; ++size)
        sensor.decodeRaw(raw, size);
    double asDouble = 0.0;
    std::memcpy(&asDouble, &raw, sizeof asDouble);
    for (std::uint32_t type : {0x02u, 0x82u, 0x88u, 0x44u, 0x48u, 0x11u, 0x23u, 0x00u}) {
        const korr::TypedNumber value(raw, type);
        sensor.toPhysical(value);
        sensor.toRaw(value, 1);
        sensor.toRaw(value, 2);
        sensor.toRaw(value, 8);
    }
    sensor.toPhysicalDouble(asDouble);
    const std::uint64_t block[] = {raw, ~raw, raw >> 8, raw << 8, 0, ~std::uint64_t(0)};
    double out[sizeof block / sizeof *block];
    for (unsigned size : {1u, 2u, 3u, 8u, 9u})
        sensor.toPhysicalBlock(block, sizeof block / sizeof *block, size, out);
    sensor.laneScale();
    sensor.hasLookupTable();
    korr::String text;
    sensor.valueText(korr::TypedNumber(raw, 0x88), text);
    sensor.valueText(korr::TypedNumber::fromDouble(asDouble), text);
    sensor.valueText(korr::TypedNumber(), text);
}

void writeBack(const lumo::LogSensorInfo& sensor, std::uint64_t raw)
{
    Zephrin5::Session session;
    const std::uint16_t kind =
        lumo::LogSensorInfoMixin::kindFlag(sensor.kind()) != 0 ? sensor.kind() : 101;
    const Zephrin5::Item item = Zephrin5::Item(ZP5_getRoot(session.handle())).appendChild(kind);
    if (!sensor.writeToStore(item))
        return;
    lumo::LogSensorInfo back;
    if (back.readFromItem(item))
        exercise(back, raw);
}

void readAll(ZP5_Item* item, std::uint64_t raw, unsigned& budget)
{
    if (budget == 0)
        return;
    --budget;
    static const lumo::MathHooks hooks = [] {
        lumo::MathHooks h;
        lumo::addLoggerExpressionHook(h);
        return h;
    }();
    lumo::SensorChannelDescription description;
    description.read(Zephrin5::Item(item));
    if (description.tokens().size() > lumo::SensorChannelDescription::kMaxTokens ||
        description.names().size() > lumo::SensorChannelDescription::kMaxNames)
        std::abort();
    description.describeChannel(lumo::LogChannelInfo::create(), &hooks, nullptr);
    description.readCalibration(Zephrin5::Item(item));
    description.expressionText(&hooks);
    lumo::LogSensorInfo sensor;
    if (sensor.readFromItem(Zephrin5::Item(item), &hooks)) {
        exercise(sensor, raw);
        writeBack(sensor, raw);
    }
    std::vector<std::uint16_t> tids(ZP5_getTypeList(item, nullptr, 0));
    ZP5_getTypeList(item, tids.data(), std::uint32_t(tids.size()));
    for (std::uint16_t tid : tids)
        for (std::uint32_t i = 0; i < ZP5_getItemCount(item, tid) && budget; ++i)
            readAll(ZP5_getItem(item, tid, i), raw, budget);
}

void readStore(ZP5_Session* session, std::uint64_t raw)
{
    unsigned budget = 2000;
    readAll(ZP5_getRoot(session), raw, budget);
}

void fromImage(const std::uint8_t* data, std::size_t size)
{
    ZP5_Session* session = ZP5_newSession();
    ZP5_addRefCount(session);
    ZP5_IoOptions io{};
    io.flags = ZP5_IO_MEMORY;
    io.buffer = const_cast<std::uint8_t*>(data);
    io.size = size;
    if (ZP5_open(session, &io) == ZP5_OK)
        readStore(session, size >= 8 ? Input(data + size - 8, 8).word() : 0);
    ZP5_remRefCount(session);
}

void fromCommands(const std::uint8_t* data, std::size_t size)
{
    ZP5_Session* session = ZP5_newSession();
    ZP5_addRefCount(session);
    ZP5_Item* current = ZP5_getRoot(session);
    Input in(data, size);
    const std::uint64_t raw = in.word();
    for (int steps = 0; steps < 512 && !in.empty(); ++steps) {
        switch (in.byte() % 4) {
        case 0: {
            const std::uint16_t tid = in.id(kTids, sizeof kTids / sizeof *kTids);
            if (tid != 0 && ZP5_appendItems(current, tid, 1) == ZP5_OK)
                if (ZP5_Item* child = ZP5_getItem(current, tid, ZP5_INDEX_LAST))
                    current = child;
            break;
        }
        case 1: {
            const std::uint16_t vid = in.id(kVids, sizeof kVids / sizeof *kVids);
            std::uint8_t bytes[16] = {};
            const std::uint8_t length = in.byte() % 17;
            for (std::uint8_t i = 0; i < length; ++i)
                bytes[i] = in.byte();
            if (vid != 0 && length != 0)
                ZP5_setValue(current, vid, bytes, length);
            break;
        }
        case 2:
            if (ZP5_Item* parent = ZP5_getParent(current))
                current = parent;
            break;
        default:
            if (ZP5_Item* parent = ZP5_getParent(current)) {
                ZP5_deleteItem(current);
                current = parent;
            }
            break;
        }
    }
    readStore(session, raw);
    ZP5_remRefCount(session);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fromImage(data, size);
    std::vector<std::uint8_t> fixed = zephrin5fuzz::consistent(data, size);
    if (!fixed.empty())
        fromImage(fixed.data(), fixed.size());
    fromCommands(data, size);
    return 0;
}
