#pragma once
// The serial data logger's setup, read from a serial telemetry setup file
// (".sts", layout in app/telemetry/model/TeleDetails.h): the port and stream
// settings and the sources, each a run of stream data bytes with the
// telemetry parameters decoded from it.
//
// loadSetup reads the whole file: the details item's settings (each taken
// only at its exact width: a baud rate the file lacks reads 0), then the
// slot groups as sources (id 8000, 0-based data byte, -1 without one;
// code 10030; name 1002; size 1044, its low byte, 1 by default) with their
// parameters, or, in files of the earlier layout, each parameter as a source
// of its own. A file from another user is bounded: at most 256 sources, 64
// parameters a source, names of 1024 characters; the rest is ignored.
// korr::Exception with the storage's reason when the file does not open
// ("Failed to open file" when it gives none), or "Failed to locate telemetry
// details in the file". Immutable once loaded;
// any thread.
#include "app/telemetry_logger/FrameDecoder.h"
#include "app/telemetry/model/TelemetryParameters.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zephrin5 {
struct Location;
}

namespace korr::sdlm {

struct PortSetup
{
    std::uint32_t baud = 9600;
    bool mode9Bit = false;
    bool oddParity = false;
    bool parity = false;
    bool uartEnabled = false;
    std::uint32_t count = 0;
    std::uint8_t header = 0;
    bool checksumIncludesHeader = false;
    bool checksumInverted = false;
    std::uint32_t channel = 0;

    StreamSetup stream() const { return {count, header, checksumIncludesHeader, checksumInverted}; }
};

struct SourceSetup
{
    std::int32_t id = -1;
    std::uint8_t size = 1;
    std::uint32_t comCode = 0;
    String name;
    std::vector<std::shared_ptr<const ParamSetup>> params;
};

struct Setup : PortSetup
{
    std::vector<std::shared_ptr<const SourceSetup>> sources;
};

constexpr std::size_t kMaxSources = 256;
constexpr std::size_t kMaxParamsPerSource = 64;
constexpr std::size_t kMaxNameLength = 1024;

std::shared_ptr<const Setup> loadSetup(const String& path);
std::shared_ptr<const Setup> loadSetup(const Zephrin5::Location& source);

} // namespace korr::sdlm
