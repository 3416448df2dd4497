#pragma once
// The fake HID device layer behind a lock, for tests whose bus threads read a
// device while the test feeds it. Waits that find nothing pause a moment, as
// a real wait would.
#include "platform/hid/testsupport/FakeBackend.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace korr::testing {

class LockedHidBackend : public platform::hid::Backend
{
    template <class F>
    auto call(F f)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return f();
    }

    platform::hid::fake::FakeBackend& fake_;
    std::mutex lock_;
    // Ends before the fake does: the fake's own guard is in effect again.
    const platform::hid::BackendHook::Scope installed_;

public:
    explicit LockedHidBackend(platform::hid::fake::FakeBackend& fake)
        : fake_(fake), installed_(this)
    {}

    // Runs f with the fake to itself.
    template <class F>
    void with(F f)
    {
        std::lock_guard<std::mutex> guard(lock_);
        f();
    }

    std::vector<platform::hid::DeviceInfo> devices() override
    {
        return call([&] { return fake_.devices(); });
    }
    int open(const std::string& path) override
    {
        return call([&] { return fake_.open(path); });
    }
    void close(int fd) override
    {
        call([&] {
            fake_.close(fd);
            return 0;
        });
    }
    bool reportDescriptor(int fd, std::vector<std::uint8_t>& bytes) override
    {
        return call([&] { return fake_.reportDescriptor(fd, bytes); });
    }
    platform::hid::Wait wait(int fd, bool forWriting, int timeoutMs) override
    {
        const auto w = call([&] { return fake_.wait(fd, forWriting, timeoutMs); });
        // A wait that timed out took time on a device; the fake answers at
        // once, and without the pause the reader would spin on the lock.
        if (w == platform::hid::Wait::TimedOut && timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return w;
    }
    long read(int fd, void* buffer, std::size_t size) override
    {
        return call([&] { return fake_.read(fd, buffer, size); });
    }
    long write(int fd, const void* buffer, std::size_t size) override
    {
        return call([&] { return fake_.write(fd, buffer, size); });
    }
    bool setInputBufferCount(int fd, std::uint32_t count) override
    {
        return call([&] { return fake_.setInputBufferCount(fd, count); });
    }
    std::uint32_t inputBufferCount(int fd) override
    {
        return call([&] { return fake_.inputBufferCount(fd); });
    }
    bool productString(int fd, std::wstring& text) override
    {
        return call([&] { return fake_.productString(fd, text); });
    }
    bool serialNumberString(int fd, std::wstring& text) override
    {
        return call([&] { return fake_.serialNumberString(fd, text); });
    }
};

} // namespace korr::testing
