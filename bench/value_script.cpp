// Value scripts under live data: 10,000 samples a second of a channel the
// script's onGetValue reads, delivered in main-loop passes of 10 ms (100
// samples each); the counters show one onGetValue per pass however many
// samples arrived. Beside it the same samples to a bare data listener, in
// one run; the main prints the ratio of the two passes' costs.
#include "RatioReporter.h"
#include "WxBenchmarkMain.h"

#include "app/scripting/JSPlatform.h"
#include "app/scripting/ValueScript.h"
#include "app/scripting/testsupport/ScriptTestDefinition.h"
#include "ecu/transactions/Ecu.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using txcore::test::ScriptTestAddresses;

constexpr int kSamplesPerPass = 100; // 10,000 a second in 10 ms passes

// The test calibration telling snoopers of its reads (the live channels
// below 0x20).
class SnoopedCalibration : public txcore::test::ScriptTestCalibration
{
public:
    using ScriptTestCalibration::ScriptTestCalibration;
    void addAddrSnoop(vellora::IAddrSnoop* snoop) override
    {
        if (std::find(snoops.begin(), snoops.end(), snoop) == snoops.end())
            snoops.push_back(snoop);
    }
    void removeAddrSnoop(vellora::IAddrSnoop* snoop) override
    {
        snoops.erase(std::remove(snoops.begin(), snoops.end(), snoop), snoops.end());
    }
    bool readBytes(const vellora::EcuDataRef& ref, std::uint8_t* data,
                   std::uint8_t* states) const override
    {
        for (vellora::IAddrSnoop* snoop : snoops)
            snoop->snoop(ref, ref.address >= 0x20);
        return ScriptTestCalibration::readBytes(ref, data, states);
    }
    std::vector<vellora::IAddrSnoop*> snoops;
};

class Label : public txcore::IValueScript
{
public:
    korr::Variant scriptValue(JScriptContext&) override { return korr::Variant(value); }
    void setScriptValue(JScriptContext&, const korr::Variant& v) override
    {
        value = v.toDouble();
        ++shown;
    }
    double value = 0;
    long long shown = 0;
};

struct Rig
{
    std::unique_ptr<vellora::Vdf> vdf = txcore::test::makeScriptTestDefinition();
    SnoopedCalibration cal{vdf.get()};
    vellora::Ecu ecu{nullptr};
    Rig()
    {
        vdf->attachCalibration(&cal);
        ecu.setCalibration(&cal);
        ecu.setDefinition(vdf.get());
    }
    ~Rig()
    {
        ecu.setDefinition(nullptr);
        ecu.setCalibration(nullptr);
        vdf->attachCalibration(nullptr);
    }
    void pass(std::uint16_t& rpm)
    {
        for (int i = 0; i < kSamplesPerPass; ++i) {
            ++rpm;
            const std::uint8_t bytes[2] = {std::uint8_t(rpm), std::uint8_t(rpm >> 8)};
            ecu.commsApi().dataListeners().dispatch(
                vellora::EcuDataRef{ScriptTestAddresses::kRpm, 2, 0}, bytes, 0, 0);
        }
        wxTheApp->ProcessPendingEvents();
    }
};

void BM_ValueScriptPass(benchmark::State& state)
{
    Rig rig;
    Label label;
    txcore::ValueScript script(&label);
    script.setScriptText(korr::String("function onGetValue() { return def.channels.at(0).raw; }"));
    script.setHolder(&rig.ecu, rig.vdf.get());
    wxTheApp->ProcessPendingEvents();
    const long long before = label.shown;
    std::uint16_t rpm = 0;
    long long passes = 0;
    for (auto _ : state) {
        rig.pass(rpm);
        ++passes;
    }
    state.counters["samples"] = double(passes * kSamplesPerPass);
    state.counters["onGetValue"] = double(label.shown - before);
    state.counters["calls_per_pass"] = passes ? double(label.shown - before) / double(passes) : 0;
}
BENCHMARK(BM_ValueScriptPass)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

struct Bare
{
    long long samples = 0;
    void onSample(const vellora::DataListenerRecord&, std::uint32_t, std::uint32_t) { ++samples; }
};

void BM_BareListenerPass(benchmark::State& state)
{
    Rig rig;
    Bare bare;
    vellora::DataListener listener;
    listener.callback = vellora::DataListenerCallback::of<Bare, &Bare::onSample>(&bare);
    listener.address = ScriptTestAddresses::kRpm;
    listener.size = 2;
    rig.ecu.addDataListener(listener);
    std::uint16_t rpm = 0;
    for (auto _ : state)
        rig.pass(rpm);
    rig.ecu.removeDataListener(listener);
    state.counters["samples"] = double(bare.samples);
}
BENCHMARK(BM_BareListenerPass)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithWxGui(argc, argv, "value_script", [] {
        initJavaScriptPlatform();
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double scripted = reporter.seconds["BM_ValueScriptPass/iterations:2000/real_time"];
        const double bare = reporter.seconds["BM_BareListenerPass/iterations:2000/real_time"];
        if (bare > 0)
            std::printf("value-script pass / bare-listener pass: %.2fx\n", scripted / bare);
        shutdownJavaScriptPlatform();
    });
}
