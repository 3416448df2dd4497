#pragma once
// The math library's side of the data sources' math channel factory: math
// channels on descriptions, the scripts' use of layers, adjustment scripts
// and the operations the sources run on the math channels they hold.
//
// It keeps no state: one factory serves every data source, on any thread.
// The analysis services record that start-up makes holds one
// (makeAnalysisServices, MathServices.h); tests may make their own.
#include "analysis/logdata/MathChannelFactory.h"

namespace lumo {

class MathChannelFactoryImpl : public MathChannelFactory
{
public:
    LogChannelPtr makeMathChannel(const LogChannelInfoPtr& description,
                                  LogDataSource& source) override;
    bool isDerivedDescription(const LogChannelInfo& description) const override;
    LogChannelPtr makeDerivedChannel(const LogChannelInfoPtr& description,
                                     LogDataSource& source) override;
    void buildAdjustmentScript(LogChannelInfo& description) override;
    bool usesLayers(const LogChannelInfo& description, const Library* library) override;

    bool applyDescription(LogChannel& channel, const LogChannelInfoPtr& description) override;
    // Asks for the math context first while the channel has none; a compile
    // that throws leaves the channel stale (the next compile reports it).
    void compile(LogChannel& channel) override;
    void setAlignment(LogChannel& channel, std::int32_t alignment) override;
    void clearProgram(LogChannel& channel) override;
};

} // namespace lumo
