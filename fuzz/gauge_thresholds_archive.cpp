// Arbitrary bytes as the stored thresholds of a gauge, as layouts hold them:
// the first byte picks the form (even: UTF-8 XML, odd: the binary archive of
// the rest). Bad input ends in an exception of the korr family; whatever
// reads holds at most kMaxThresholds bands with finite ends, and writes back
// and reads again to an equal list.
#include "app/dashboard/gauges/GaugeThreshold.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "gui/graphics/PresetGradients.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace korr;
using txcore::GaugeThresholdList;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkList(const GaugeThresholdList& list)
{
    require(list.size() <= txcore::kMaxThresholds);
    for (const txcore::GaugeThreshold& t : list) {
        require(std::isfinite(t.minimum) && std::isfinite(t.maximum));
        require(t.shadingType == txcore::ShadingSolid || t.shadingType == txcore::ShadingGradient);
    }
}

GaugeThresholdList readXml(const String& text)
{
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    ArchiveElement root(L"threshold_markers", in);
    GaugeThresholdList list;
    txcore::serializeThresholds(in, list);
    return list;
}

String writeXml(GaugeThresholdList list)
{
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"threshold_markers", out);
        txcore::serializeThresholds(out, list);
    }
    String text;
    out.writeToString(text, false);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool presets = (gui::wx::addPresetGradients(), true);
    (void)presets;
    if (size < 1)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    GaugeThresholdList list;
    try {
        if (data[0] % 2 == 0) {
            list = readXml(String::fromUtf8(rest));
        } else {
            std::istringstream bytes(rest, std::ios::in | std::ios::binary);
            Archive in(static_cast<std::istream&>(bytes), ArchiveRead);
            txcore::serializeThresholds(in, list);
        }
    } catch (const Exception&) {
        return 0;
    }
    checkList(list);
    const GaugeThresholdList again = readXml(writeXml(list));
    require(again.size() == list.size());
    auto a = again.begin();
    for (const txcore::GaugeThreshold& t : list) {
        require(a->minimum == t.minimum && a->maximum == t.maximum);
        require(a->shadingType == t.shadingType);
        ++a;
    }
    return 0;
}
