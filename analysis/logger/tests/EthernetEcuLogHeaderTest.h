/*
 * Turns the fields a test sets into the bytes of a container. build() reserves the header, appends
 * each section that is set and stores the section's start in its header slot, low byte first. It
 * does not compare the fields with one another, so a test can leave out a section or make counts
 * and lists disagree on purpose.
 */
#pragma once
// Hand-assembled co-processor log containers for the tests: the header with
// the sections a test sets, laid out one after another behind it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumo::test {

struct CoproContainerBuilder
{
    using Bytes = std::vector<std::uint8_t>;

    // Optional, so that a count of 0 can be written as a section of its own, distinct from no
    // count at all.
    std::optional<std::uint8_t> entryCount;
    std::vector<std::uint16_t> entryIds;
    Bytes valueCounts;
    std::vector<std::uint32_t> values;
    std::optional<std::uint16_t> word;
    // Records (a, b, c); the end record is added unless `endRecord` is false.
    std::vector<std::pair<std::pair<std::uint8_t, std::uint8_t>, std::uint16_t>> records;
    // Writes the list even when `records` is empty, leaving just the end record.
    bool recordList = false;
    bool endRecord = true;
    std::optional<Bytes> payload;
    // Added to the payload's end offset (negative: before the payload's end).
    std::int64_t endAdjust = 0;
    std::string signature = "COPRO ELOG 00V00";

    Bytes build() const
    {
        Bytes out(signature.begin(), signature.end());
        // Unset slots stay 0. The first slot is at 16, directly behind a 16-character signature; a
        // longer signature would be overwritten by the offsets.
        out.resize(46, 0);
        // Keeps the low 16 bits, so sections have to start below 65,536.
        auto put16 = [&](std::size_t at, std::uint32_t v) {
            out[at] = std::uint8_t(v);
            out[at + 1] = std::uint8_t(v >> 8);
        };
        // The argument's type sets the number of bytes written, so callers pass exactly sized
        // integers. The 32-bit end record 0x000000FF becomes FF 00 00 00, as long as an ordinary
        // record.
        auto add = [&](auto value) {
            for (std::size_t i = 0; i < sizeof(value); ++i)
                out.push_back(std::uint8_t(std::uint64_t(value) >> (8 * i)));
        };
        if (entryCount) {
            put16(16, std::uint32_t(out.size()));
            add(*entryCount);
        }
        if (!entryIds.empty()) {
            put16(18, std::uint32_t(out.size()));
            for (std::uint16_t id : entryIds)
                add(id);
        }
        if (!valueCounts.empty()) {
            put16(20, std::uint32_t(out.size()));
            for (std::uint8_t count : valueCounts)
                add(count);
        }
        if (!values.empty()) {
            put16(22, std::uint32_t(out.size()));
            for (std::uint32_t value : values)
                add(value);
        }
        if (word) {
            put16(28, std::uint32_t(out.size()));
            add(*word);
        }
        if (recordList || !records.empty()) {
            put16(30, std::uint32_t(out.size()));
            for (const auto& [ab, c] : records) {
                add(ab.first);
                add(ab.second);
                add(c);
            }
            if (endRecord)
                add(std::uint32_t(0x000000FF));
        }
        if (payload) {
            put16(40, std::uint32_t(out.size()));
            out.insert(out.end(), payload->begin(), payload->end());
        }
        // Added in signed 64-bit arithmetic so that a negative adjustment works: 49 bytes with -1
        // give 48. Without a payload the end is still the total size.
        const std::uint32_t end = std::uint32_t(std::int64_t(out.size()) + endAdjust);
        for (int i = 0; i < 4; ++i)
            out[42 + i] = std::uint8_t(end >> (8 * i));
        return out;
    }
};

} // namespace lumo::test
