#include "core/ports/ZSBRotaryEncoder.h"

#include "core/ports/HidDeviceHandle.h"
#include "core/ports/HidPort.h"
#include "core/ports/ZSBDevice.h"

#include <algorithm>
#include <chrono>

namespace korr {
namespace {

struct EncoderTable
{
    std::mutex lock;
    std::vector<RefCountedGuardedPtr<ZSBRotaryEncoder>> boxes;
};

EncoderTable& encoderTable()
{
    static EncoderTable r;
    return r;
}

String pathOfBox(const String& serial)
{
    HidDeviceInfoList boxes(kOwnUsbVendorId, kPotBoxProductId);
    while (boxes.next())
        if (boxes.serialNumberString() == serial)
            return boxes.devicePath();
    return {};
}

std::uint64_t nowUs()
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

} // namespace

GuardedPtr<ZSBRotaryEncoder> ZSBRotaryEncoder::find(const String& serial)
{
    EncoderTable& r = encoderTable();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = std::find_if(r.boxes.begin(), r.boxes.end(),
                           [&](const auto& box) { return box->serial() == serial; });
    const String path = pathOfBox(serial);
    if (path.empty()) {
        if (it != r.boxes.end())
            r.boxes.erase(it); // the last strong reference: the object dies
        return {};
    }
    if (it == r.boxes.end()) {
        RefCountedGuardedPtr<ZSBRotaryEncoder> box(new ZSBRotaryEncoder(serial));
        if (!box->start(path))
            return {};
        r.boxes.push_back(box);
        return GuardedPtr<ZSBRotaryEncoder>(box.get());
    }
    ZSBRotaryEncoder* box = it->get();
    if (!box->isConnected() || box->path_ != path)
        box->start(path);
    return GuardedPtr<ZSBRotaryEncoder>(box);
}

void ZSBRotaryEncoder::shutdownAll()
{
    std::vector<RefCountedGuardedPtr<ZSBRotaryEncoder>> boxes;
    {
        EncoderTable& r = encoderTable();
        std::lock_guard<std::mutex> guard(r.lock);
        boxes.swap(r.boxes);
    }
    boxes.clear();
}

std::vector<ZSBRotaryEncoder::Change>
ZSBRotaryEncoder::changes(const std::vector<std::uint8_t>& previous, const std::uint8_t* bytes,
                          std::size_t count, std::uint64_t timeUs)
{
    std::vector<Change> out;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t before = i < previous.size() ? previous[i] : 0;
        const std::uint8_t b = bytes[i];
        if (b == before)
            continue;
        const int magnitude = b & 0x3F;
        out.push_back(
            {static_cast<int>(i), (b & 0x40) ? magnitude : -magnitude, (b & 0x80) != 0, timeUs});
    }
    return out;
}

ZSBRotaryEncoder::~ZSBRotaryEncoder()
{
    stop();
}

int ZSBRotaryEncoder::addCallback(Callback callback)
{
    std::lock_guard<std::mutex> guard(callbackLock_);
    const int id = nextId_++;
    callbacks_[id] = std::move(callback);
    return id;
}

void ZSBRotaryEncoder::removeCallback(int id)
{
    std::lock_guard<std::mutex> guard(callbackLock_);
    callbacks_.erase(id);
}

bool ZSBRotaryEncoder::start(const String& path)
{
    stop();
    auto handle = std::make_shared<HidDeviceHandle>();
    if (handle->openOverlapped(path) != HidDeviceHandle::Success || handle->inputReportLength() < 3)
        return false;
    path_ = path;
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this, handle] {
        std::vector<std::uint8_t> report(handle->inputReportLength());
        std::vector<std::uint8_t> previous;
        while (!stopping_) {
            const int r = handle->read(report.data(), 20);
            if (r == HidDeviceHandle::TimedOut)
                continue;
            if (r != HidDeviceHandle::Success)
                break;
            const ZSBReport parsed = parseZSBReport(report.data(), report.size());
            if (parsed.kind != ZSBReport::Encoders)
                continue;
            const auto found = changes(previous, parsed.data, parsed.size, nowUs());
            previous.assign(parsed.data, parsed.data + parsed.size);
            if (found.empty())
                continue;
            std::vector<Callback> calls;
            {
                std::lock_guard<std::mutex> guard(callbackLock_);
                for (const auto& [id, callback] : callbacks_)
                    calls.push_back(callback);
            }
            for (const Change& change : found)
                for (const Callback& call : calls)
                    call(change);
        }
        handle->close();
        running_ = false;
    });
    return true;
}

void ZSBRotaryEncoder::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    running_ = false;
}

} // namespace korr
