// Arbitrary bytes as the trail and follow settings a layout gives a grid or
// graph view, read as their properties read them ("motion_trails",
// "motion_trail_time", "motion_trail_infinite" and "follow_mode" elements of
// a view), then as live samples of the map's two axis channels. The text
// runs to the first zero byte; after it come samples of four bytes: the X
// and Y raw values, the time step in milliseconds as a signed byte (a clock
// that steps back included) and a flag byte (bit 0: the bilinear deposit,
// bit 1: a reset first, bit 2: a resize first). Whatever the input, the
// modes stay within their tables, the trail time is a finite count, and
// every trail value stays within 0..1.
#include "app/calmodel/SiteSelection.h"
#include "app/calmodel/testsupport/MapFixture.h"
#include "app/grids/GridPanelTypes.h"
#include "app/object_views/FollowEcuHandler.h"
#include "app/object_views/TrailHandler.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1u << 16)
        return 0;
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t textSize = end ? std::size_t(end - data) : size;

    korr::editors_test::MapFixture f;
    korr::TrailHandler trails;
    korr::FollowEcuHandler follower;
    trails.setSize(4, 3);
    trails.setAxisLookups(f.mapModel.get());

    const korr::String text = korr::String::fromUtf8(
        std::string(reinterpret_cast<const char*>(data), textSize));
    try {
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(text);
        korr::ArchiveElement root(L"view", in);
        korr::String seconds;
        korr::String trailModeText;
        korr::String followModeText;
        bool infinite = true;
        korr::transferElement(in, L"motion_trail_time", seconds);
        korr::transferElement(in, L"motion_trail_infinite", infinite);
        korr::transferElement(in, L"motion_trails", trailModeText);
        korr::transferElement(in, L"follow_mode", followModeText);
        // The modes by their names, as their properties read them: an
        // unknown name is the default.
        const korr::TrailMode trailMode =
            korr::EnumRegistry<korr::TrailMode>::instance().fromText(trailModeText.trimmed());
        const korr::FollowMode followMode =
            korr::EnumRegistry<korr::FollowMode>::instance().fromText(followModeText.trimmed());
        double value = 2.0;
        korr::RealPropertyPolicy policy;
        if (policy.fromText(seconds, value))
            trails.setTrailTime(korr::clampTrailSeconds(value));
        trails.setInfinite(infinite);
        trails.setTrailMode(trailMode);
        follower.setFollowMode(followMode);
    } catch (const std::exception&) {
        // Refused text: the settings keep their defaults.
    }
    // A layout's number for a mode, outside the tables or not.
    if (textSize >= 2) {
        trails.setTrailMode(static_cast<korr::TrailMode>(std::int8_t(data[0])));
        follower.setFollowMode(static_cast<korr::FollowMode>(std::int8_t(data[1])));
    }
    require(int(trails.trailMode()) >= 0 && int(trails.trailMode()) <= 2);
    require(int(follower.followMode()) >= 0 && int(follower.followMode()) <= 2);
    require(std::isfinite(trails.trailTime()) && trails.trailTime() >= 0.0);

    std::uint64_t time = 1u << 20;
    const std::uint8_t* p = end ? end + 1 : data + size;
    const std::uint8_t* const last = data + size;
    korr::SiteSelection selection;
    selection.resize(4, 3);
    for (int n = 0; n < 4096 && last - p >= 4; ++n, p += 4) {
        if (p[3] & 2)
            trails.reset();
        if (p[3] & 4)
            trails.setSize(1 + p[0] % 6, 1 + p[1] % 6);
        trails.setDepositMode(p[3] & 1);
        time = std::uint64_t(std::int64_t(time) + std::int64_t(std::int8_t(p[2])) * 1000);
        trails.addSampleX(vellora::Var::ofUInt32(p[0]), time);
        trails.addSampleY(vellora::Var::ofUInt32(p[1]), time);
        for (float v : trails.values())
            require(v >= 0.0f && v <= 1.0f);
        korr::FollowEcuHandler::applyFollowMode(selection, follower.followMode(), p[0] % 4,
                                                double(std::int8_t(p[2])) / 256.0, p[1] % 3,
                                                0.0);
    }
    return 0;
}
