#pragma once
// Helpers shared by the logger data tests: the text of a failure and the
// samples a record channel holds.
#include "analysis/logger/RecordChannel.h"
#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace loggertest {

using Bytes = std::vector<std::uint8_t>;

// The message of the korr::Exception the call throws, or "no failure".
inline std::string failure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const korr::Exception& e) {
        return e.message().toStdString();
    }
    return "no failure";
}

// The samples of a channel, oldest first: taken off one at a time from the
// end, then put back.
inline std::vector<Bytes> samplesOf(lumo::logger::RecordChannel& channel)
{
    std::vector<Bytes> all;
    Bytes last(channel.sampleLength());
    while (channel.samples().readLast(last.data())) {
        all.insert(all.begin(), last);
        channel.samples().removeLast();
    }
    for (const Bytes& sample : all)
        channel.samples().append(sample.data());
    return all;
}

} // namespace loggertest
