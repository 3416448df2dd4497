/*
 * Chooses what fills a new logger setup: the built-in defaults first, then an installed ECU logger
 * or WB10 builder, and failing those just the type.
 */
#include "analysis/logger/setup/LoggerSetupContentBuilder.h"

#include "analysis/logger/setup/EcuLoggerSetup.h"
#include "analysis/logger/setup/LoggerSetupDefaults.h"
#include "analysis/logs/LoggerSetupStu.h"

namespace lumo {

void LoggerSetupContentBuilder::fill(LoggerSetupStu& setup, std::uint16_t type)
{
    if (fillDefaultContent(setup, type))
        return;
    if (type == setuptype::EcuLogger && ecuLogger_) {
        ecuLogger_(setup);
        return;
    }
    if ((type == setuptype::WB10 || type == setuptype::WB10B) && wb10_) {
        wb10_(setup);
        return;
    }
    setup.setSetupType(type);
}

std::shared_ptr<LoggerSetupContentBuilder> loggerSetupContent()
{
    // Made once; it installs the ECU logger builder alone, so WB10 types need a setWb10Builder
    // call to get content.
    static const std::shared_ptr<LoggerSetupContentBuilder> builder = [] {
        auto made = std::make_shared<LoggerSetupContentBuilder>();
        installEcuLoggerSetup(*made);
        return made;
    }();
    return builder;
}

} // namespace lumo
