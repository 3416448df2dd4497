#pragma once
// A data source host for math channels outside a log file: it hands every
// channel the same math context (the default units, the built-in functions
// as the library's) and answers the rest with nothing.
#include "analysis/logdata/LogDataSource.h"
#include "analysis/logs/MathInfo.h"

namespace lumo::test {

class MathContextHost : public LogDataSourceHost
{
public:
    void requestChannelRebuild() override {}
    void channelChanged(LogChannel*) override {}
    void baseUnitsChanged() override {}
    void limitsChanged() override {}
    void peakDataChanged(LogChannel*) override {}
    LogDataLapInfoPtr lapInfo() override { return nullptr; }
    void fileName(korr::String& name) override { name.clear(); }
    std::shared_ptr<vellora::Vdf> openVdf(const vellora::EcuIdentity&) override { return nullptr; }
    void markersChanged() override {}
    void channelsChanged() override {}
    void sourceOpened() override {}
    void lapDataChanged() override {}
    MathInfoPtr getMathInfo() override { return context(); }

    // Made once, shared by every host.
    static MathInfoPtr context();
};

} // namespace lumo::test
