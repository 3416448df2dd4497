#pragma once
// The script of an adjustment channel: a math channel whose script the user
// never writes. The adjustment settings of its description (base channel,
// offset, declick, filter) become a script such as
//
//   filter_lp(declick('Oil' + 2.5,0.5,10),12.5,31)
//
// Offsets and declick thresholds are written as typed numbers show (reals
// in fixed notation without trailing zeros, integers in decimal), filter
// frequencies with six significant digits, taps and declick widths as
// unsigned decimals; the only blanks are those of " + ".
//
// The base channel is named between quotes. A name that cannot stand there
// (one holding a quote, or a character beyond ASCII) is written as the key
// text of the base channel, under which a data source also finds it, so
// that no name changes what the script computes; without a data source that
// knows the channel such an adjustment gets an empty script. Plain
// functions; any thread.
#include "analysis/logs/LogChannelInfo.h"
#include "core/foundation/base/String.h"

namespace lumo {

class LogDataSource;

// Whether the name can stand between the quotes of a channel reference:
// ASCII without "'".
bool isQuotableChannelName(const korr::String& name);

// The script of the description's adjustment settings, whatever its flags;
// empty without a base channel. An unquotable base name is written as
// `baseKeyText` (quoted), and gives an empty script when that is empty too.
korr::String adjustmentScript(const LogChannelInfo& description,
                              const korr::String& baseKeyText = korr::String());

// Rebuilds the script of an adjustment description (flags bit 2) in place;
// any other description is left as it is. The key text of an unquotable
// base name is that of the channel the source has under that name.
void buildAdjustmentScript(LogChannelInfo& description, const LogDataSource* source = nullptr);

} // namespace lumo
