#pragma once
// Raw ECU log bytes assembled by hand for the log processor's tests, a
// delegate that records what the processor reports, and a run of the
// processor's reading over bytes in memory.
#include "analysis/logger/IProcessLogDelegate.h"
#include "analysis/logger/LogProcessor.h"
#include "analysis/logger/tests/LoggerTestSupport.h"
#include "core/foundation/streams/Stream.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace logprocessortest {

using Bytes = std::vector<std::uint8_t>;

inline const char* leadingText(int type)
{
    static const char* const texts[] = {
        "",
        "ECU LOGGING FILE V0.01",
        "ECU LOGGING FILE V0.02",
        "ECU LOGGING FILE V0.03",
        "ECU LOGGING FILE V0.04",
        "ECU LOGGING FILE V0.05",
        "ECU LOGGING FILE V0.06",
        "ECU LINEAR LOG FILE V0.01",
        "ECU LOG AND SETUP 00v01",
    };
    return texts[type];
}

inline void putLe16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

inline void putBe16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v >> 8));
    b.push_back(std::uint8_t(v));
}

inline void putLe32(Bytes& b, std::uint32_t v)
{
    putLe16(b, v & 0xFFFF);
    putLe16(b, v >> 16);
}

struct Entry
{
    std::uint16_t code;
    std::uint8_t rate = 1;
    std::uint8_t spare = 0;
};

// `count` entries of the code, the first with the rate byte.
inline std::vector<Entry> entries(std::size_t count, std::uint16_t code, std::uint8_t rate = 1)
{
    return std::vector<Entry>(count, Entry{code, rate});
}

// The header of types 1 to 6, padded with zeros up to the data start.
inline Bytes multiplexedHeader(int type, std::uint16_t baseTick, const std::vector<Entry>& list,
                               std::uint16_t dataStart = 256)
{
    Bytes b(leadingText(type), leadingText(type) + std::strlen(leadingText(type)));
    b.push_back(0x1A);
    b.push_back(std::uint8_t(list.size()));
    putLe16(b, baseTick);
    if (type >= 4)
        putLe16(b, dataStart);
    for (const Entry& e : list) {
        putBe16(b, e.code);
        b.push_back(e.spare);
        b.push_back(e.rate);
    }
    if (b.size() < dataStart)
        b.resize(dataStart, 0);
    return b;
}

// The header of type 7 (all words big-endian), padded up to the data start.
inline Bytes linearHeader(std::uint16_t periodMs, const std::vector<std::uint16_t>& codes,
                          std::uint16_t dataStart = 256)
{
    Bytes b(leadingText(7), leadingText(7) + std::strlen(leadingText(7)));
    b.push_back(0x1A);
    putBe16(b, std::uint16_t(codes.size()));
    putBe16(b, periodMs);
    putBe16(b, dataStart);
    putBe16(b, 0x1234);
    putBe16(b, 0x5678);
    for (std::uint16_t c : codes)
        putBe16(b, c);
    if (b.size() < dataStart)
        b.resize(dataStart, 0);
    return b;
}

// What the processor reported, in order: "m:" and the text, "p:" and the
// fraction; keepGoing answers false from the `stopAt`-th call on (0: never).
struct Recorder : vellora::IProcessLogDelegate
{
    std::vector<std::string> events;
    int checks = 0;
    int stopAt = 0;

    bool keepGoing() override { return stopAt == 0 || ++checks < stopAt; }
    void message(const korr::String& text) override { events.push_back("m:" + text.toStdString()); }
    void progress(double fraction) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "p:%.2f", fraction);
        events.push_back(text);
    }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.rfind("m:", 0) == 0)
                out.push_back(e.substr(2));
        return out;
    }
};

// A processor over bytes in memory, as the opening leaves it: the stream
// after the leading text.
struct ProcessorRun
{
    Bytes bytes;
    int type;
    vellora::test::MemoryCalibration calibration;
    Recorder recorder;
    vellora::LogProcessor processor;
    korr::TConstMemRefStream stream;

    ProcessorRun(int fileType, Bytes file, vellora::Vdf* vdf = nullptr)
        : bytes(std::move(file)), type(fileType), calibration(0, 0x100, vdf),
          processor(fileType, std::int64_t(bytes.size()), calibration, &recorder),
          stream(bytes.data(), std::uint32_t(bytes.size()))
    {
        stream.seek(std::int64_t(std::strlen(leadingText(fileType)) + 1), korr::TStream::FromStart);
    }
    void read() { processor.read(stream); }
    void validate() { processor.validate(stream); }
};

} // namespace logprocessortest
