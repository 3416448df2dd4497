#include "app/installation/InstallPrompts.h"

#include "ecu/install/EcuInstallHandler.h"

namespace txcore {

const TaskCommand* TaskPrompt::command(korr::DialogAnswer id) const
{
    for (const TaskCommand& c : commands)
        if (c.id == id)
            return &c;
    return nullptr;
}

vellora::EcuInstallHandler& InstallPrompts::store()
{
    return vellora::EcuInstallHandler::instance();
}

} // namespace txcore
