#include "app/settings/ColourSchemes.h"

#include "app/settings/UserSettings.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"

namespace korr {
namespace {

const wchar_t* const kSchemeFolder = L"colour_schemes";

} // namespace

String preinstalledColourSchemeFolder()
{
    return combinePath(UserSettings::machineFolder(), kSchemeFolder);
}

String userColourSchemeFolder()
{
    const String folder = combinePath(userDataFolder(), kSchemeFolder);
    createDirectories(folder);
    return folder;
}

String colourSchemePath(const String& folder, const String& name)
{
    // Joined as typed, such a name would name another folder's file (a
    // sub-folder, the parent) or be cut short at the NUL by the system.
    String reason;
    if (name.empty())
        reason = L"the name is empty";
    else if (name == L"." || name == L"..")
        reason = String(L"\"") + name + L"\" names a folder, not a file";
    else if (name.find(L'/') != String::npos)
        reason = String(L"\"") + name + L"\" holds \"/\", which a file name cannot hold";
    else if (name.find(L'\0') != String::npos)
        reason = L"the name holds a NUL character, which a file name cannot hold";
    if (!reason.empty())
        throw Exception(String(L"Not a scheme name: ") + reason + L".");
    return combinePath(folder, name + L".qcm");
}

String colourSchemeDisplayName(const String& path)
{
    const String name = fileName(path);
    return name.length() >= 4 ? name.substr(0, name.length() - 4) : String();
}

} // namespace korr
