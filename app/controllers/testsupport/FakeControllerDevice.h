#pragma once
// A controller device a test drives: it opens unless told not to, hands the
// events the test gives it to its listeners and records the feedback it is
// sent. Main thread only.
#include "app/controllers/ControllerModel.h"

#include <utility>
#include <vector>

namespace txcore::test {

class FakeControllerDevice : public ControllerDevice
{
public:
    explicit FakeControllerDevice(ControllerDeviceInfo info, bool opens = true)
        : info_(std::move(info)), opens_(opens)
    {}
    ~FakeControllerDevice() override;

    bool isOpen() const override { return open_; }
    bool open() override;
    void close() override { open_ = false; }
    ControllerDeviceInfo name() const override { return info_; }
    void sendFeedback(const ControllerSignalID& id, const ControllerFeedback& feedback) override
    {
        feedback_.emplace_back(id, feedback);
    }

    void setOpens(bool opens) { opens_ = opens; }
    void emit(const ControllerEvent& event) { notifyEvent(event); }
    const std::vector<std::pair<ControllerSignalID, ControllerFeedback>>& feedback() const
    {
        return feedback_;
    }
    void clearFeedback() { feedback_.clear(); }
    int openCount() const { return opens_count_; }

private:
    ControllerDeviceInfo info_;
    bool opens_ = true;
    bool open_ = false;
    int opens_count_ = 0;
    std::vector<std::pair<ControllerSignalID, ControllerFeedback>> feedback_;
};

// A pot box's counts (4 encoders with buttons) under the name.
ControllerDeviceInfo potBoxInfo(const char* id, const char* name = "KORR Pot Box #1");
// A MIDI device's counts (16 channels, 128 notes and controllers).
ControllerDeviceInfo midiInfo(const char* id, const char* name);

} // namespace txcore::test
