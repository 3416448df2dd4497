#pragma once
// The MIDI ports of the system through PortMidi, behind an interface so that
// the controllers' tests hand in ports of their own. Streams are opaque
// handles; every call runs on the thread that polls (the main thread).
//
// No virtual ports are made: only the ports the system lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korr::platform::midi {

struct PortInfo
{
    int index = -1;
    bool input = false;
    bool output = false;
    // The port's name, decoded from UTF-8 by the caller.
    std::string name;
};

using Stream = void*;

class Ports
{
public:
    virtual ~Ports() = default;
    // 0, or the library's error code.
    virtual int initialize() = 0;
    virtual void terminate() = 0;
    virtual std::vector<PortInfo> ports() = 0;
    // 0 with the stream set, or the library's error code.
    virtual int openInput(int index, Stream& stream) = 0;
    virtual int openOutput(int index, Stream& stream) = 0;
    virtual void close(Stream stream) = 0;
    // One message (status in the low byte, then data bytes 1 to 3); false
    // when none waits.
    virtual bool read(Stream stream, std::uint32_t& message) = 0;
    virtual bool writeShort(Stream stream, std::uint32_t message) = 0;
    // The whole message from 0xF0 to 0xF7.
    virtual bool writeSysEx(Stream stream, const std::vector<std::uint8_t>& bytes) = 0;
};

// The system's ports over PortMidi.
std::unique_ptr<Ports> makePortMidiPorts();

} // namespace korr::platform::midi
