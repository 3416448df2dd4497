#pragma once
// A pot-box bus that records what ports do with it. While a FakeZSBBus lives,
// every port opens one of its devices.
#include "core/ports/ZSBDevice.h"

#include <memory>
#include <vector>

namespace korr::testing {

class FakeZSBBus
{
public:
    struct Open
    {
        String name;
        SerialLineSettings settings;
    };

    std::vector<Open> opened;
    std::vector<SerialLineSettings> applied;
    int closed = 0;        // devices destroyed
    int openStatus = 0;    // what the next opens answer
    bool connected = true; // what open devices report

    FakeZSBBus()
    {
        setZSBDeviceFactory([this] { return std::make_unique<Device>(*this); });
    }
    ~FakeZSBBus() { setZSBDeviceFactory({}); }
    FakeZSBBus(const FakeZSBBus&) = delete;
    FakeZSBBus& operator=(const FakeZSBBus&) = delete;

private:
    class Device final : public ZSBDevice
    {
    public:
        explicit Device(FakeZSBBus& bus) : bus_(bus) {}
        ~Device() override { ++bus_.closed; }
        int open(const String& name, const SerialLineSettings& settings) override
        {
            bus_.opened.push_back({name, settings});
            return bus_.openStatus;
        }
        void applySettings(const SerialLineSettings& settings) override
        {
            bus_.applied.push_back(settings);
        }
        bool isConnected() const override { return bus_.connected; }

    private:
        FakeZSBBus& bus_;
    };
};

} // namespace korr::testing
