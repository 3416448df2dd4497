#pragma once
// Helpers shared by the logger data tests: the text of a failure, the
// messages a reader posts and the samples a record channel holds.
#include "analysis/logger/EccPageStream.h"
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

// The texts posted to it, in order.
struct Messages : korr::ECCStreamMessage
{
    std::vector<std::string> texts;
    void message(const korr::String& text) override { texts.push_back(text.toStdString()); }
};

// The samples of a channel, oldest first: taken off one at a time from the
// end, then put back. A channel that spilled to its file keeps the file's
// first record when the last is taken off, so the walk goes by the count.
inline std::vector<Bytes> samplesOf(lumo::logger::RecordChannel& channel)
{
    vellora::DiskBufferedChannel& samples = channel.samples();
    std::vector<Bytes> all(std::size_t(channel.sampleCount()), Bytes(channel.sampleLength()));
    for (std::size_t i = all.size(); i-- > 0;) {
        if (!samples.readLast(all[i].data())) {
            all.erase(all.begin(), all.begin() + std::ptrdiff_t(i + 1));
            break;
        }
        samples.removeLast();
    }
    for (auto i = std::size_t(channel.sampleCount()); i < all.size(); ++i)
        samples.append(all[i].data());
    return all;
}

} // namespace loggertest
