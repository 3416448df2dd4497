#include "app/controllers/ControllerManager.h"

#include "app/session/Session.h"
#include "core/foundation/archive/Archive.h"

namespace txcore {

ControllerManager& ControllerManager::instance()
{
    static ControllerManager manager;
    return manager;
}

ControllerManager::ControllerManager() = default;

ControllerManager::~ControllerManager()
{
    closeAllDevices();
}

void ControllerManager::setSession(Session* session)
{
    session_ = session;
}

void ControllerManager::loadConfiguration()
{
    // No devices or links to read yet.
    configurationChanged();
}

void ControllerManager::saveConfiguration() {}

void ControllerManager::closeAllDevices() {}

void ControllerManager::shutdown()
{
    closeAllDevices();
}

void ControllerManager::report(const korr::String& text)
{
    if (Session* session = session_.get())
        session->showStatusMessage(text);
}

void ControllerManager::serialize(korr::Archive& archive)
{
    if (archive.loading())
        kept_.read(archive);
    else
        kept_.write(archive);
}

void serializeControllers(korr::Archive& archive, ControllerManager& manager)
{
    if (archive.loading() && !archive.hasElement(L"controllers"))
        return;
    korr::ArchiveElement element(L"controllers", archive);
    if (element)
        manager.serialize(archive);
}

} // namespace txcore
