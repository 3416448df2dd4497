#pragma once
// Helpers shared by the port tests: CAN frames in one line, a capture sink
// that keeps what it is given, and run checkers that stop after a number of
// questions.
#include "core/ports/CanPort.h"
#include "core/ports/CaptureSink.h"
#include "core/ports/PortCanRunChecker.h"
#include "testing/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace korr::testing {

inline CanFrame frame(CanMsgType type, std::uint32_t id, std::initializer_list<std::uint8_t> data,
                      std::uint8_t flags = 0)
{
    CanFrame f;
    f.type = type;
    f.id = id;
    f.flags = flags;
    f.length = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), f.data);
    return f;
}

struct CapturedRecord
{
    CaptureRecordInfo info;
    std::string payload;
};

class RecordingSink : public CaptureSink
{
public:
    bool running = true;
    bool isRunning() const override { return running; }
    void write(const CaptureRecordInfo& info, const CaptureChunk* chunks,
               std::uint32_t count) override
    {
        CapturedRecord r{info, {}};
        for (std::uint32_t i = 0; i < count; ++i)
            r.payload.append(static_cast<const char*>(chunks[i].data), chunks[i].size);
        std::lock_guard<std::mutex> guard(lock_);
        records_.push_back(std::move(r));
    }
    std::vector<CapturedRecord> records() const
    {
        std::lock_guard<std::mutex> guard(lock_);
        return records_;
    }

private:
    mutable std::mutex lock_;
    std::vector<CapturedRecord> records_;
};

// Says yes `allowed` times, then no.
class CountdownChecker : public PortCanRunChecker
{
public:
    explicit CountdownChecker(int allowed) : left_(allowed) {}
    bool canRun() override { return left_-- > 0; }

private:
    int left_;
};

} // namespace korr::testing
