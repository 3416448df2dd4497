/*
 * Keeps a list of ports in memory, where an entry holds the description, the open state, the input
 * still to be read and the output written so far. Tests fill and inspect entries by index, while
 * the code under test works with the stream handles that opening gives it; at() leads from a
 * handle back to the entry. Entries are appended and not removed, so indexes and handles keep
 * their meaning for the life of the object.
 */
#pragma once
// MIDI ports for tests: ports a test lists, input messages it queues and a
// record of what was written to each output. Opening a port the test marks
// refuses with code -10000.
#include "platform/midi/MidiPorts.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace txcore::test {

class FakeMidiPorts : public korr::platform::midi::Ports
{
public:
    struct Port
    {
        korr::platform::midi::PortInfo info;
        // Set by a test through port() before the port is opened.
        bool refuse = false;
        bool open = false;
        std::deque<std::uint32_t> input;
        std::vector<std::uint32_t> shortMessages;
        std::vector<std::vector<std::uint8_t>> sysEx;
    };

    // An input and an output port of the name; the output's index follows.
    int addDevice(const std::string& name, bool withOutput = true)
    {
        // With two ports listed, a new device gets input 2 and output 3, and 2 is returned.
        // Without an output the next device starts at 3.
        const int in = int(ports_.size());
        ports_.push_back({{in, true, false, name}});
        if (withOutput)
            ports_.push_back({{in + 1, false, true, name}});
        return in;
    }
    // An index outside the list throws std::out_of_range. Don't keep the reference across
    // addDevice, which may move the entries.
    Port& port(int index) { return ports_.at(std::size_t(index)); }
    void queue(int input, std::uint32_t message) { port(input).input.push_back(message); }

    int initializeResult = 0;
    int initializeCount = 0;
    int terminateCount = 0;

    int initialize() override
    {
        // Counted even when initializeResult reports a failure.
        ++initializeCount;
        return initializeResult;
    }
    void terminate() override { ++terminateCount; }
    std::vector<korr::platform::midi::PortInfo> ports() override
    {
        std::vector<korr::platform::midi::PortInfo> list;
        for (const Port& p : ports_)
            list.push_back(p.info);
        return list;
    }
    int openInput(int index, korr::platform::midi::Stream& stream) override
    {
        return openPort(index, stream);
    }
    int openOutput(int index, korr::platform::midi::Stream& stream) override
    {
        return openPort(index, stream);
    }
    // Keeps the queued input and the recorded output, so a test can still read them after closing.
    void close(korr::platform::midi::Stream stream) override { at(stream).open = false; }
    bool read(korr::platform::midi::Stream stream, std::uint32_t& message) override
    {
        Port& p = at(stream);
        // On an empty queue message keeps its old value.
        if (p.input.empty())
            return false;
        message = p.input.front();
        p.input.pop_front();
        return true;
    }
    bool writeShort(korr::platform::midi::Stream stream, std::uint32_t message) override
    {
        at(stream).shortMessages.push_back(message);
        return true;
    }
    bool writeSysEx(korr::platform::midi::Stream stream,
                    const std::vector<std::uint8_t>& bytes) override
    {
        at(stream).sysEx.push_back(bytes);
        return true;
    }

private:
    // Shared by inputs and outputs, so refuse works alike for both. A refusal leaves stream and
    // the open flag as they were.
    int openPort(int index, korr::platform::midi::Stream& stream)
    {
        Port& p = port(index);
        if (p.refuse)
            return -10000;
        p.open = true;
        // The stream is the port's index plus one.
        stream = reinterpret_cast<korr::platform::midi::Stream>(std::intptr_t(index) + 1);
        return 0;
    }
    // Undoes the offset of openPort: handle 1 is port 0. The offset keeps the first port's handle
    // from being null, and a null handle becomes index -1, which port() answers with an exception.
    Port& at(korr::platform::midi::Stream stream)
    {
        return port(int(reinterpret_cast<std::intptr_t>(stream) - 1));
    }

    std::vector<Port> ports_;
};

} // namespace txcore::test
