#include "platform/midi/MidiPorts.h"

#include <portmidi.h>

namespace korr::platform::midi {

namespace {

class PortMidiPorts final : public Ports
{
public:
    int initialize() override { return int(Pm_Initialize()); }
    void terminate() override { Pm_Terminate(); }
    std::vector<PortInfo> ports() override
    {
        std::vector<PortInfo> list;
        const int count = Pm_CountDevices();
        for (int i = 0; i < count; ++i) {
            const PmDeviceInfo* info = Pm_GetDeviceInfo(i);
            if (!info)
                continue;
            list.push_back({i, info->input != 0, info->output != 0,
                            info->name ? std::string(info->name) : std::string()});
        }
        return list;
    }
    int openInput(int index, Stream& stream) override
    {
        PortMidiStream* opened = nullptr;
        const PmError error = Pm_OpenInput(&opened, index, nullptr, 10, nullptr, nullptr);
        stream = error == pmNoError ? opened : nullptr;
        return error == pmNoError ? 0 : int(error);
    }
    int openOutput(int index, Stream& stream) override
    {
        PortMidiStream* opened = nullptr;
        const PmError error = Pm_OpenOutput(&opened, index, nullptr, 10, nullptr, nullptr, 0);
        stream = error == pmNoError ? opened : nullptr;
        return error == pmNoError ? 0 : int(error);
    }
    void close(Stream stream) override
    {
        if (stream)
            Pm_Close(static_cast<PortMidiStream*>(stream));
    }
    bool read(Stream stream, std::uint32_t& message) override
    {
        PmEvent event{};
        if (!stream || Pm_Read(static_cast<PortMidiStream*>(stream), &event, 1) != 1)
            return false;
        message = std::uint32_t(event.message);
        return true;
    }
    bool writeShort(Stream stream, std::uint32_t message) override
    {
        return stream && Pm_WriteShort(static_cast<PortMidiStream*>(stream), 0,
                                       PmMessage(message)) == pmNoError;
    }
    bool writeSysEx(Stream stream, const std::vector<std::uint8_t>& bytes) override
    {
        if (!stream || bytes.empty())
            return false;
        std::vector<unsigned char> copy(bytes.begin(), bytes.end());
        return Pm_WriteSysEx(static_cast<PortMidiStream*>(stream), 0, copy.data()) == pmNoError;
    }
};

} // namespace

std::unique_ptr<Ports> makePortMidiPorts()
{
    return std::make_unique<PortMidiPorts>();
}

} // namespace korr::platform::midi
