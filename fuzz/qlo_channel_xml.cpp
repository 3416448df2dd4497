// Reads untrusted bytes as the channel description of a PC log. Bad input is
// an archive exception, never a crash, a hang or a huge allocation; a
// description read back from its own text writes that text again.
#include "analysis/logs/QloChannelInfo.h"

#include "core/foundation/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumo::QloChannelInfo channel;
    try {
        channel.fromXml(
            korr::String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size)));
    } catch (const korr::Exception&) {
        return 0;
    }
    for (const lumo::QloChannelOutput& output : channel.outputs)
        (void)output.toValue(vellora::Var::ofUInt32(0xA5A5A5A5));
    // The first text may still hold what reading normalises (white space in
    // attribute values); the second must be stable.
    lumo::QloChannelInfo again;
    again.fromXml(channel.toXml());
    const korr::String second = again.toXml();
    lumo::QloChannelInfo third;
    third.fromXml(second);
    if (third.toXml() != second)
        std::abort();
    return 0;
}
