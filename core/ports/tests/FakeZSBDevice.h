/*
 * Installs a scoped factory hook so that ports get devices whose calls all land in one shared bus
 * object. A test sets the answers in the bus's public fields, runs a port, then reads the records
 * back. The devices keep no state of their own, so several of them share the same input, flags and
 * counters, and the bus has to outlive them.
 */
#pragma once
// A pot-box bus that records what ports do with it. While a FakeZSBBus lives,
// every port opens one of its devices.
#include "core/ports/ZSBDevice.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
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
    int closed = 0;                 // devices destroyed
    int openStatus = 0;             // what the next opens answer
    bool connected = true;          // what open devices report
    bool failing = false;           // writes fail, reads find the box gone
    std::deque<std::uint8_t> input; // what the line brings
    std::string sent;               // what the ports sent
    // Largest count one write accepts; the default is the maximum of size_t, which means no limit.
    std::size_t writeLimit = ~std::size_t(0);
    unsigned lineErrors = 0;
    int purges = 0;

    FakeZSBBus() : factory_([this] { return std::make_unique<Device>(*this); }) {}
    // The factory lambda holds this object's address, so a copy would hand out devices tied to the
    // original bus.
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
        bool write(const std::uint8_t* data, std::size_t n, std::size_t& sent) override
        {
            // With writeLimit 3, a write of six bytes records three, reports sent as 3 and returns
            // false. A failing write still records its bytes.
            sent = std::min(n, bus_.writeLimit);
            bus_.sent.append(reinterpret_cast<const char*>(data), sent);
            return !bus_.failing && sent == n;
        }
        long read(std::uint8_t* buffer, std::size_t n, unsigned) override
        {
            if (bus_.failing)
                return -1;
            // Never waits: an empty line gives 0 at once, which differs from the -1 of a failing
            // bus.
            const std::size_t k = std::min(n, bus_.input.size());
            std::copy_n(bus_.input.begin(), k, buffer);
            bus_.input.erase(bus_.input.begin(),
                             bus_.input.begin() + static_cast<std::ptrdiff_t>(k));
            return static_cast<long>(k);
        }
        void purge() override
        {
            ++bus_.purges;
            bus_.input.clear();
        }
        std::size_t pending() const override { return bus_.input.size(); }
        // Reading the errors clears them, so each set is reported once.
        unsigned takeLineErrors() override { return std::exchange(bus_.lineErrors, 0u); }

    private:
        FakeZSBBus& bus_;
    };

    // Declared last, so it is destroyed before the fields that its devices write to.
    ZSBDeviceFactoryHook::Scope factory_;
};

} // namespace korr::testing
