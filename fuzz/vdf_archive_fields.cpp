// Reads untrusted bytes through the field operations of the definition
// archive: fixed-width values, texts, fixed-length character fields, raw
// bytes, counted vectors of texts, values, bytes and records, and text maps.
// The first byte picks the file version (it decides the text forms); then
// each field is preceded by a byte that picks it. Whatever reads must write
// back and read again to the same bytes; anything else must be refused with
// an archive failure, never a crash, a hang or an allocation larger than the
// input can justify.
#include "ecu/objects/VdfArchive.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <variant>
#include <vector>

namespace {

struct FuzzRecord
{
    std::uint16_t number = 0;
    korr::String label;
};

using TextMap = std::map<korr::String, korr::String>;
using Field =
    std::variant<std::uint8_t, std::uint16_t, std::uint32_t, std::uint64_t,
                 std::pair<std::uint64_t, std::uint64_t>, korr::String, std::vector<std::uint8_t>,
                 std::int32_t, std::vector<korr::String>, std::vector<std::int32_t>,
                 std::vector<std::uint32_t>, TextMap, std::vector<FuzzRecord>>;

constexpr int kFieldKinds = 15;

// The width of the fixed-length fields of an operation byte: -2 to 13.
int fieldWidth(std::uint8_t op)
{
    return int(op >> 4) - 2;
}

// One field of the kind the operation byte names, read or written.
void transferField(vellora::VdfArchive& ar, std::uint8_t op, Field& field)
{
    auto as = [&field]<class T>(T initial) -> T& {
        if (!std::holds_alternative<T>(field))
            field = initial;
        return std::get<T>(field);
    };
    switch (op % kFieldKinds) {
    case 0:
        ar.byte(as(std::uint8_t(0)));
        break;
    case 1:
        ar.uint16(as(std::uint16_t(0)));
        break;
    case 2:
        ar.uint32(as(std::uint32_t(0)));
        break;
    case 3:
        ar.uint64(as(std::uint64_t(0)));
        break;
    case 4:
        ar.uint64Pair(as(std::pair<std::uint64_t, std::uint64_t>()));
        break;
    case 5:
        ar.text(as(korr::String()));
        break;
    case 6:
        ar.fixedText(as(korr::String()), fieldWidth(op));
        break;
    case 7: {
        auto& raw = as(std::vector<std::uint8_t>());
        raw.resize(std::size_t(std::max(fieldWidth(op), 0)));
        ar.bytes(raw.data(), raw.size());
        break;
    }
    case 8:
        ar.unsigned16(as(std::int32_t(0)));
        break;
    case 9:
        ar.textList(as(std::vector<korr::String>()));
        break;
    case 10:
        ar.indexList(as(std::vector<std::int32_t>()));
        break;
    case 11:
        ar.uint32List(as(std::vector<std::uint32_t>()));
        break;
    case 12: {
        // A byte list shares its alternative with the raw bytes.
        ar.byteList(as(std::vector<std::uint8_t>()));
        break;
    }
    case 13:
        ar.attributeMap(as(TextMap()));
        break;
    default:
        ar.recordList(as(std::vector<FuzzRecord>()), 2 + (ar.utf8Strings() ? 4 : 5),
                      [](vellora::VdfArchive& a, FuzzRecord& record) {
                          a.uint16(record.number);
                          a.text(record.label);
                      });
        break;
    }
}

// Reads operation bytes and fields until the bytes end or a field is refused.
std::vector<std::pair<std::uint8_t, Field>> readFields(vellora::VdfArchive& in)
{
    std::vector<std::pair<std::uint8_t, Field>> fields;
    while (in.remaining() > 0) {
        std::uint8_t op = 0;
        in.byte(op);
        Field field;
        try {
            transferField(in, op, field);
        } catch (const korr::ArchiveException&) {
            break;
        }
        fields.emplace_back(op, std::move(field));
    }
    return fields;
}

vellora::VdfArchive::Bytes writeFields(std::int32_t version,
                                       std::vector<std::pair<std::uint8_t, Field>>& fields)
{
    vellora::VdfArchive out(version);
    for (auto& [op, field] : fields) {
        std::uint8_t kind = op;
        out.byte(kind);
        transferField(out, op, field);
    }
    return vellora::VdfArchive::Bytes(out.data(), out.data() + out.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::int32_t versions[] = {
        vellora::vdfversion::kV200, vellora::vdfversion::v3(13), vellora::vdfversion::v3(22),
        vellora::vdfversion::kLatest, vellora::vdfversion::kCurrent};
    const std::int32_t version = versions[data[0] % std::size(versions)];
    try {
        vellora::VdfArchive in;
        in.resetForReading(data + 1, size - 1);
        in.setVersion(version);
        auto fields = readFields(in);
        const auto written = writeFields(version, fields);

        vellora::VdfArchive again;
        again.resetForReading(written.data(), written.size());
        again.setVersion(version);
        auto back = readFields(again);
        if (back.size() != fields.size() || again.remaining() != 0)
            std::abort();
        const auto rewritten = writeFields(version, back);
        if (rewritten != written)
            std::abort();
    } catch (const korr::ArchiveException&) {
    }
    return 0;
}
