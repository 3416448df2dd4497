/*
 * Translates the stored serial setup codes into the platform's line settings and applies them to a
 * device. configure runs toLineSettings first and touches the device only when the record could be
 * translated. The device's answer then becomes a CommsError status.
 */
#include "core/ports/SerialLine.h"

#include "core/ports/CommsError.h"
#include "platform/serial/SerialDevice.h"

namespace korr::serialline {

namespace ps = platform::serial;

// Unknown codes for data bits, stop bits and flow control fall back to 8, one and none; only an
// unknown parity is refused. On false, `line` is already partly filled and must not be used.
bool toLineSettings(const SerialPortBase::Settings& s, ps::LineSettings& line)
{
    line.baudRate = s.baudRate;
    switch (s.dataBits) {
    case SerialPortBase::DataBits5:
        line.dataBits = 5;
        break;
    case SerialPortBase::DataBits6:
        line.dataBits = 6;
        break;
    case SerialPortBase::DataBits7:
        line.dataBits = 7;
        break;
    default:
        line.dataBits = 8;
        break;
    }
    // Cleared first because just one parity case below sets it, and the caller's record may hold
    // an older value.
    line.ignoreParityErrors = false;
    switch (s.parity) {
    case SerialPortBase::ParityNone:
        line.parity = ps::Parity::None;
        break;
    case SerialPortBase::ParityOdd:
        line.parity = ps::Parity::Odd;
        break;
    case SerialPortBase::ParityEven:
        line.parity = ps::Parity::Even;
        break;
    case SerialPortBase::ParityMark:
        line.parity = ps::Parity::Mark;
        break;
    case SerialPortBase::ParitySpace:
        line.parity = ps::Parity::Space;
        break;
    case SerialPortBase::ParitySpaceIgnoreErrors:
        line.parity = ps::Parity::Space;
        line.ignoreParityErrors = true;
        break;
    default:
        return false;
    }
    switch (s.stopBits) {
    case SerialPortBase::StopBitsOneAndHalf:
        line.stopBits = ps::StopBits::OneAndHalf;
        break;
    case SerialPortBase::StopBitsTwo:
        line.stopBits = ps::StopBits::Two;
        break;
    default:
        line.stopBits = ps::StopBits::One;
        break;
    }
    switch (s.flowControl) {
    case SerialPortBase::FlowHardware:
        line.flowControl = ps::FlowControl::Hardware;
        break;
    case SerialPortBase::FlowSoftware:
        line.flowControl = ps::FlowControl::Software;
        break;
    default:
        line.flowControl = ps::FlowControl::None;
        break;
    }
    return true;
}

unsigned configure(ps::Device& device, const SerialPortBase::Settings& s)
{
    ps::LineSettings line;
    if (s.baudRate == 0 || !toLineSettings(s, line))
        return ErrorInvalidSettings;
    switch (device.configure(line)) {
    case ps::ConfigResult::Ok:
        return ErrorNone;
    case ps::ConfigResult::Unsupported:
        return ErrorUnsupportedSettings;
    case ps::ConfigResult::Failed:
        // Leaves the switch for the final return, so a device failure gives the same status as a
        // bad record.
        break;
    }
    return ErrorInvalidSettings;
}

} // namespace korr::serialline
