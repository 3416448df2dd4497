// Arbitrary bytes, read as UTF-8 XML, as the stored rows of an option list
// and of a parameter list (as layouts hold them). Bad XML ends in an
// exception of the korr family; whatever reads keeps the decimal places in
// -1..8 and the rates in what a live request takes, and the rows write back
// and read again to the same count, waveform settings and scripts; the
// waveform settings are finite and known, their state never stored.
#include "app/item_lists/OptionGridModel.h"
#include "app/item_lists/ParameterGridModel.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace korr;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void read(const String& text, txcore::VdfItemGridModel& model)
{
    ArchiveXml in(ArchiveRead);
    in.readFromString(text);
    ArchiveElement root(L"objects", in);
    model.serializeItems(in);
}

String write(txcore::VdfItemGridModel& model)
{
    ArchiveXml out(ArchiveWrite);
    {
        ArchiveElement root(L"objects", out);
        model.serializeItems(out);
    }
    String text;
    out.writeToString(text, false);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const String text = String::fromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    txcore::OptionGridModel options;
    txcore::ParameterGridModel parameters;
    parameters.setColumnKinds({0, 1, 7, 12});
    try {
        read(text, options);
        read(text, parameters);
    } catch (const Exception&) {
        return 0;
    }
    for (int row = 0; row < parameters.itemCount(); ++row) {
        const ParamEntry* e = parameters.entry(row);
        require(e != nullptr);
        require(e->decimalPlaces >= -1 && e->decimalPlaces <= 8);
        require(e->rate >= 0 && e->rate <= txcore::ParameterGridModel::kMaxRate);
        String shapeName;
        require(simWaveformShapeNames().nameOf(e->waveShape, shapeName));
        for (double setting : {e->waveMin, e->waveMax, e->waveStep, e->waveRateMs})
            require(std::isfinite(setting));
        require(e->wavePhase == 0.0 && e->waveElapsedMs == 0.0 && e->waveOutput == 0.0);
    }
    txcore::OptionGridModel optionsAgain;
    read(write(options), optionsAgain);
    require(optionsAgain.itemCount() == options.itemCount());
    txcore::ParameterGridModel parametersAgain;
    parametersAgain.setColumnKinds({0, 1, 7, 12});
    read(write(parameters), parametersAgain);
    require(parametersAgain.itemCount() == parameters.itemCount());
    for (int row = 0; row < parameters.itemCount(); ++row) {
        const ParamEntry& a = *parameters.entry(row);
        const ParamEntry& b = *parametersAgain.entry(row);
        require(a.waveShape == b.waveShape && a.waveMin == b.waveMin && a.waveMax == b.waveMax &&
                a.waveStep == b.waveStep && a.waveRateMs == b.waveRateMs);
        require(a.script() == b.script());
    }
    return 0;
}
