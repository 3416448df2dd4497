#pragma once
// ScopeChannelInfo: one channel of the scope, a parameter drawn as a trace in
// its own colour, scaled between its own limits and placed in a band of the
// plot. The same record serves the scope widget, the scope view's properties
// and saved layout, and the channel table of the configuration dialog.
//
// The limits start empty (the undefined Var, shown as empty text): a channel
// whose limits are equal takes the range of the first parameter given to it
// (ScopeChannelTable::setParameter), and empty limits draw like equal ones
// (no value axis, the identity vertical mapping). A channel's range is that of
// its parameter: the display range, or the value range where the display
// range is empty (ownRange).
//
// The channel id is a new UUID for every default-constructed record; copies
// keep it. It identifies a channel across reconfigurations (the widget keeps
// the data of a channel whose id and parameter stay) and is never saved.
// Plain value type; main thread only (the colour follows named colours).
#include "app/calmodel/MetaObjectID.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/SmartColour.h"
#include "core/foundation/values/Uuid.h"
#include "ecu/values/Var.h"

#include <vector>

namespace korr {
class Archive;
}

namespace txcore {

struct ScopeChannelInfo
{
    ScopeChannelInfo();

    korr::TMetaObjectID<vellora::Parameter> param;
    vellora::Var min;
    vellora::Var max;
    korr::gui::wx::SmartColour colour;
    // The share of the plot height the range spans ("% Height") and how far
    // the bottom of that span is raised above the plot bottom ("% Offset"),
    // both in percent of the plot height.
    double percentMul = 100.0;
    double percentOffset = 0.0;
    bool drawAxis = true;
    // The axis column the user chose; negative: automatic ("Auto").
    std::int32_t axisColumn = -1;
    korr::Uuid channelId;

    // The resolved parameter, or null.
    vellora::Parameter* parameter() const { return param.object(); }
    // The parameter's display name, else the reference's name.
    korr::String displayName() const;

    // The parameter's display range, or its value range when the display
    // range is empty; false (both undefined) without a parameter.
    static bool ownRange(vellora::Parameter* parameter, vellora::Var& low, vellora::Var& high);
    // A limit's cell text: empty for the undefined Var, else the value's text.
    static korr::String limitText(const vellora::Var& limit);
};

// The channels of a scope in a text archive: the element "channels" with one
// "channel" per channel, each with "param" (the parameter's name), "id" (the
// reference: "name", "uuid"), "min" and "min_t", "max" and "max_t" (a limit's
// payload and its type code), "percent_mul", "percent_offset", "draw_axis",
// "axis_column" and "colour"; the channel ids are not stored. Loading starts
// each channel as a default one and takes the keys present; without "id"
// the reference takes its name from "param"; references are left unresolved.
// At most `maxCount` channels are read (the rest are passed over). Answers
// whether the archive had the element "channels" (loading) or wrote it.
bool serializeScopeChannels(korr::Archive& archive, std::vector<ScopeChannelInfo>& channels,
                            std::size_t maxCount);

} // namespace txcore
