#include "analysis/math/AdjustmentScript.h"

#include "analysis/logdata/LogChannel.h"
#include "analysis/logdata/LogDataSource.h"
#include "ecu/values/Var.h"

#include <locale>
#include <sstream>
#include <string>

namespace lumo {

namespace adjustment_script {
namespace {

// Reals in fixed notation without trailing zeros, integers in decimal.
korr::String numberText(const korr::TypedNumber& number)
{
    if (number.isFloating())
        return vellora::Var::fromTypedNumber(korr::TypedNumber::fromDouble(number.toDouble()))
            .toString();
    return vellora::Var::fromTypedNumber(number).toString();
}

// A wide stream's default form: six significant digits, no trailing zeros.
korr::String frequencyText(double hz)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream << hz;
    return korr::String(stream.str());
}

korr::String unsignedText(std::uint32_t value)
{
    return korr::String(std::to_string(value));
}

} // namespace
} // namespace adjustment_script

bool isQuotableChannelName(const korr::String& name)
{
    for (const wchar_t c : name.toStdWString()) {
        if (c == L'\'' || std::uint32_t(c) >= 0x80)
            return false;
    }
    return true;
}

korr::String adjustmentScript(const LogChannelInfo& d, const korr::String& baseKeyText)
{
    using namespace adjustment_script;
    const korr::String& base = d.baseChannel;
    if (base.empty())
        return korr::String();
    korr::String x;
    if (isQuotableChannelName(base)) {
        x = "'" + base + "'";
    } else {
        if (baseKeyText.empty() || !isQuotableChannelName(baseKeyText))
            return korr::String();
        x = "'" + baseKeyText + "'";
    }
    // An offset of type 0 is no offset, whatever its payload.
    if (d.offset.type != 0)
        x = x + " + " + numberText(d.offset);
    if (d.declickType == LogChannelDeclickType::Declick)
        x = "declick(" + x + "," + numberText(d.declickThreshold) + "," +
            unsignedText(d.declickMaxWidth) + ")";
    if (d.filterType == LogChannelFilterType::None)
        return x;
    const korr::String taps = d.filterTaps != 0 ? "," + unsignedText(d.filterTaps) : korr::String();
    const korr::String hz1 = "," + frequencyText(d.filterLowHz);
    const korr::String hz2 = "," + frequencyText(d.filterHighHz);
    switch (d.filterType) {
    case LogChannelFilterType::Average:
        return "filter_avg(" + x + taps + ")";
    case LogChannelFilterType::Lowpass:
        return "filter_lp(" + x + hz1 + taps + ")";
    case LogChannelFilterType::Highpass:
        return "filter_hp(" + x + hz1 + taps + ")";
    case LogChannelFilterType::Bandpass:
        return "filter_bp(" + x + hz1 + hz2 + taps + ")";
    case LogChannelFilterType::Bandstop:
        return "filter_bs(" + x + hz1 + hz2 + taps + ")";
    case LogChannelFilterType::Gaussian:
        return "filter_gaussian(" + x + taps + ")";
    default:
        return x;
    }
}

void buildAdjustmentScript(LogChannelInfo& description, const LogDataSource* source)
{
    if ((description.flags & LogChannelInfoFields::kAdjustment) == 0)
        return;
    korr::String keyText;
    if (source && !isQuotableChannelName(description.baseChannel)) {
        if (const LogChannelPtr base = source->channelByName(description.baseChannel))
            keyText = base->keyText();
    }
    description.script = adjustmentScript(description, keyText);
}

} // namespace lumo
