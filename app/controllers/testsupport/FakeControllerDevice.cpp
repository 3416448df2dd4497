/*
 * Opens the fake device as the test has told it to, and fills in descriptions of a pot box and a
 * MIDI device for tests.
 */
#include "app/controllers/testsupport/FakeControllerDevice.h"

namespace txcore::test {

FakeControllerDevice::~FakeControllerDevice() = default;

bool FakeControllerDevice::open()
{
    // Refused attempts count too, so a test can see retries.
    ++opens_count_;
    // Follows the latest setOpens, so opening again after setOpens(false) leaves the device
    // closed.
    open_ = opens_;
    return open_;
}

ControllerDeviceInfo potBoxInfo(const char* id, const char* name)
{
    ControllerDeviceInfo info;
    info.name = {korr::String(name), ControllerDeviceType::KorrPotBox, korr::String(id)};
    info.channels = 1;
    info.encoders = 4;
    info.encoderButtons = 4;
    return info;
}

ControllerDeviceInfo midiInfo(const char* id, const char* name)
{
    ControllerDeviceInfo info;
    info.name = {korr::String(name), ControllerDeviceType::Midi, korr::String(id)};
    info.channels = 16;
    info.buttons = 128;
    info.controls = 128;
    return info;
}

} // namespace txcore::test
