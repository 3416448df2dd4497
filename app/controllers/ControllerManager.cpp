#include "app/controllers/ControllerManager.h"

#include "app/session/Session.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "ecu/objects/VdfObjectId.h"
#include "gui/windows/Notification.h"

#include <filesystem>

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

const std::vector<LinkedControllersModelTraits::Column>& LinkedControllersModelTraits::columns()
{
    static const std::vector<Column> columns{
        {korr::String("Name"), [](const ControllerTarget& target) { return target.name; }},
        {korr::String("Type"),
         [](const ControllerTarget& target) { return vellora::objectKindName(target.kind); }},
    };
    return columns;
}

bool ControllerManager::hasNoLinks() const
{
    for (const auto& [key, entry] : devices_)
        if (!entry.links.empty())
            return false;
    return true;
}

std::size_t ControllerManager::deviceCount() const
{
    return devices_.size();
}

std::shared_ptr<ControllerDevice> ControllerManager::createDevice(const ControllerDeviceName& name)
{
    std::shared_ptr<ControllerDevice> device = opener_ ? opener_(name) : nullptr;
    DeviceEntry& entry = devices_[name.key];
    entry.name = name;
    entry.device = device;
    if (device)
        return device;
    // The buttons keep their own copy of the name; the manager lives until
    // the program ends.
    ControllerManager* manager = this;
    std::vector<korr::gui::wx::NotificationButton> buttons(2);
    buttons[0].label = korr::translate(korr::String("Unlink"));
    buttons[0].dismiss = true;
    buttons[0].action = [manager, name] { manager->unlinkDevice(name.key); };
    buttons[1].label = korr::translate(korr::String("Retry"));
    buttons[1].dismiss = true;
    buttons[1].action = [manager, name] { (void)manager->createDevice(name); };
    korr::gui::wx::showWarningNotification(
        korr::String(korr::translate(korr::String("Failed to open controller: %0")))
            .arg(name.displayName),
        buttons);
    return nullptr;
}

void ControllerManager::addLink(const ControllerDeviceName& name, const ControllerTarget& target)
{
    DeviceEntry& entry = devices_[name.key];
    entry.name = name;
    entry.links.push_back(target);
}

const std::vector<ControllerTarget>&
ControllerManager::links(const ControllerDeviceName::Key& key) const
{
    static const std::vector<ControllerTarget> none;
    const auto found = devices_.find(key);
    return found == devices_.end() ? none : found->second.links;
}

void ControllerManager::unlinkDevice(const ControllerDeviceName::Key& key)
{
    if (const auto found = devices_.find(key); found != devices_.end()) {
        std::vector<ControllerTarget> removed;
        removed.swap(found->second.links);
        for (const ControllerTarget& target : removed)
            unlinked(key, target);
    }
    saveConfiguration();
    configurationChanged();
}

void ControllerManager::reportArchiveMessage(const korr::String& text)
{
    if (Session* session = session_.get())
        session->showStatusMessage(text);
}

void ControllerManager::loadConfiguration()
{
    if (!configurationPath_.empty() &&
        std::filesystem::exists(std::filesystem::path(configurationPath_.toStdWString()))) {
        korr::ArchiveXml archive(configurationPath_, korr::ArchiveRead);
        const auto sink = archive.reportSignal().connect(
            [this](const korr::String& text) { reportArchiveMessage(text); });
        serializeControllers(archive, *this);
        sink.disconnect();
    }
    configurationChanged();
}

void ControllerManager::saveConfiguration()
{
    if (configurationPath_.empty())
        return;
    korr::ArchiveXml archive(configurationPath_, korr::ArchiveWrite);
    const auto sink = archive.reportSignal().connect(
        [this](const korr::String& text) { reportArchiveMessage(text); });
    serializeControllers(archive, *this);
    archive.commit();
    sink.disconnect();
}

void ControllerManager::closeAllDevices()
{
    for (auto& [key, entry] : devices_)
        entry.device.reset();
}

void ControllerManager::shutdown()
{
    closeAllDevices();
    devices_.clear();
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
