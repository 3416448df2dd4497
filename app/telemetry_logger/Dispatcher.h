#pragma once
// korr::sdlm::Dispatcher: the serial data logger as a PC logging source. Its
// listeners name byte ranges of a frame's data (address 0 is the first data
// byte; a range may reach the checksum byte); dispatching a frame calls, in
// the order they came, every listener whose range lies in the frame with the
// range's bytes and the frame's time in microseconds. Multi-byte values of a
// frame are big-endian. Main thread only.
#include "app/logging/PCLoggingSource.h"

#include <cstdint>
#include <vector>

namespace korr::sdlm {

// One frame as the reader hands it over: its time (milliseconds on the
// decoder's stop-watch) and its bytes, header to checksum.
struct Frame
{
    std::uint64_t timestamp = 0;
    std::vector<std::uint8_t> bytes;
};

class Dispatcher : public txcore::PCLoggingSource
{
public:
    String name() const override { return String(); }
    String version() const override { return String(); }
    bool needsByteSwap() const override { return true; }
    // Appended unless an equal listener is there already.
    void subscribe(const vellora::DataListener& listener) override;
    // Every equal listener goes; the others keep their order.
    void unsubscribe(const vellora::DataListener& listener) override;
    void clear() { listeners_.clear(); }

    void dispatch(const Frame& frame) const;
    const std::vector<vellora::DataListener>& listeners() const { return listeners_; }

private:
    std::vector<vellora::DataListener> listeners_;
};

} // namespace korr::sdlm
