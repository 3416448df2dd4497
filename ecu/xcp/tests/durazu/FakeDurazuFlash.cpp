// A stand-in for the external flash library, for the tests: its run plays
// the script named by the firmware path, one command a line:
//   log <level> <source> <message...>      IClient log
//   status <state> <percent> <level> <event|->   IClient status
//   trace <text...>                        IClient trace
//   send <id> <byte>...                    IClient send (hexadecimal)
//   expect <id> <byte>...                  waits up to 3 s for that frame to be
//                                          received, else status 11 and return
//   received                               logs "received <n>" (frames so far)
//   ids                                    logs "ids <tool> <ecu>" (hexadecimal)
//   wait-cancel                            waits up to 5 s for cancel, traces
//                                          "cancelled" or "not cancelled",
//                                          then status 10 and return
//   late <ms> <state>                      another thread reports the state
//                                          once run has returned (waiting at
//                                          most <ms>; joined at destroy)
//   return                                 returns at once
// A script that cannot be read gives status 11. Operation 4 writes the trace
// line "finished". Built three times: as is, with a creation that fails, and
// without the destroy export.
#include "ecu/xcp/DurazuFlashInterface.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring fakeWide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

std::string fakeNarrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 128 ? char(*text) : '?');
    return out;
}

std::string fakeHex(std::uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", unsigned(value));
    return buffer;
}

class FakeFlash final : public Durazu::IFlash
{
public:
    explicit FakeFlash(Durazu::IClient* client) : client_(client) {}
    ~FakeFlash()
    {
        for (std::thread& t : late_)
            t.join();
    }

    void receive(const Durazu::CanFrame& frame) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(frame);
        ++receivedCount_;
        changed_.notify_all();
    }
    void reserved() override {}
    void cancel() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cancelled_ = true;
        changed_.notify_all();
    }
    void finished() override { client_->trace(L"finished"); }

    void run(std::uint32_t toolId, std::uint32_t ecuId, const wchar_t* firmwarePath) override
    {
        // Whatever way run leaves, the threads it started learn of it.
        struct Returned
        {
            FakeFlash* flash;
            ~Returned()
            {
                std::lock_guard<std::mutex> lock(flash->mutex_);
                flash->returned_ = true;
                flash->changed_.notify_all();
            }
        } returned{this};
        std::ifstream script(fakeNarrow(firmwarePath));
        if (!script) {
            client_->status(Durazu::StateError, -1, 3, L"NoFirmware");
            return;
        }
        std::string line;
        while (std::getline(script, line)) {
            std::istringstream in(line);
            std::string command;
            in >> command;
            if (command == "log") {
                int level = 0;
                std::string source, message;
                in >> level >> source;
                std::getline(in >> std::ws, message);
                client_->log(level, fakeWide(source).c_str(), fakeWide(message).c_str());
            } else if (command == "status") {
                int state = 0, percent = -1, level = 0;
                std::string event;
                in >> state >> percent >> level >> event;
                if (event == "-")
                    event.clear();
                client_->status(state, percent, level, fakeWide(event).c_str());
            } else if (command == "trace") {
                std::string text;
                std::getline(in >> std::ws, text);
                client_->trace(fakeWide(text).c_str());
            } else if (command == "send" || command == "expect") {
                Durazu::CanFrame frame;
                in >> std::hex >> frame.id;
                unsigned byte = 0;
                while (frame.length < 8 && in >> byte)
                    frame.data[frame.length++] = std::uint8_t(byte);
                if (command == "send") {
                    client_->send(frame);
                } else if (!waitFor(frame)) {
                    client_->status(Durazu::StateError, -1, 3, L"ExpectTimeout");
                    return;
                }
            } else if (command == "received") {
                std::lock_guard<std::mutex> lock(mutex_);
                client_->log(0, L"Fake",
                             fakeWide("received " + std::to_string(receivedCount_)).c_str());
            } else if (command == "ids") {
                client_->log(0, L"Fake",
                             fakeWide("ids " + fakeHex(toolId) + " " + fakeHex(ecuId)).c_str());
            } else if (command == "wait-cancel") {
                std::unique_lock<std::mutex> lock(mutex_);
                const bool cancelled =
                    changed_.wait_for(lock, std::chrono::seconds(5), [this] { return cancelled_; });
                lock.unlock();
                client_->trace(cancelled ? L"cancelled" : L"not cancelled");
                client_->status(Durazu::StateCancelled, -1, 0, L"ReflashEvent");
                return;
            } else if (command == "late") {
                // A status from another thread once run has returned (waited
                // for at most `ms`).
                int ms = 0, state = 0;
                in >> ms >> state;
                late_.emplace_back([this, ms, state] {
                    {
                        std::unique_lock<std::mutex> lock(mutex_);
                        changed_.wait_for(lock, std::chrono::milliseconds(ms),
                                          [this] { return returned_; });
                    }
                    client_->status(state, 100, 0, L"ReflashEvent");
                });
            } else if (command == "return") {
                return;
            }
        }
    }

private:
    bool waitFor(const Durazu::CanFrame& wanted)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;) {
            while (!received_.empty()) {
                const Durazu::CanFrame frame = received_.front();
                received_.pop_front();
                if (frame.id == wanted.id && frame.length == wanted.length &&
                    std::equal(frame.data, frame.data + frame.length, wanted.data))
                    return true;
            }
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout && received_.empty())
                return false;
        }
    }

    Durazu::IClient* client_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Durazu::CanFrame> received_;
    int receivedCount_ = 0;
    bool cancelled_ = false;
    bool returned_ = false;
    std::vector<std::thread> late_;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) Durazu::IFlash* CreateDurazuFlash(Durazu::IClient* client)
{
#ifdef DURAZU_FAKE_CREATE_FAILS
    (void)client;
    return nullptr;
#else
    return new FakeFlash(client);
#endif
}

#ifndef DURAZU_FAKE_NO_DESTROY
__attribute__((visibility("default"))) void DestroyDurazuFlash(Durazu::IFlash* flash)
{
    delete static_cast<FakeFlash*>(flash);
}
#endif
}
