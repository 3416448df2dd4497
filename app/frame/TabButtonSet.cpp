#include "app/frame/TabButtonSet.h"

#include "core/runtime/files/Files.h"
#include "ecu/definition/Vdf.h"

#include <filesystem>

namespace txcore {

std::unique_ptr<TabButtonSet> TabButtonSet::loadFor(const vellora::Vdf&)
{
    return std::make_unique<TabButtonSet>();
}

korr::String TabButtonSet::filePath(const vellora::Vdf& definition)
{
    korr::String name = korr::String("tab_buttons.") + definition.name().trimmed();
    const korr::String version = definition.version();
    if (!version.empty())
        name += korr::String(".") + version;
    return korr::userDataPath(korr::String("tab_buttons"), false) + korr::String("/") + name +
           korr::String(".qtb");
}

korr::String TabButtonSet::buttonLabel(const korr::String& path)
{
    const std::string name = std::filesystem::path(path.toUtf8()).filename().string();
    return korr::String::fromUtf8(name.substr(0, name.find('.'))).trimmed();
}

} // namespace txcore
