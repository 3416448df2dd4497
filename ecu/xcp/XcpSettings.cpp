#include "ecu/xcp/XcpSettings.h"

namespace vellora {

XcpAddressRange XcpSettings::translate(XcpAddressRange range) const
{
    range.address += addressOffset;
    for (const XcpSegmentMapping& mapping : segmentMappings) {
        // Unsigned difference: addresses below the source wrap to large
        // values and fall outside.
        if (range.address - mapping.source < mapping.length) {
            range.extension = mapping.extension;
            range.address = range.address - mapping.source + mapping.mapped;
            break;
        }
    }
    return range;
}

} // namespace vellora
