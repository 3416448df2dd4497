/*
 * Finds the log viewers registered on the machine and hands a log file to the chosen one. A kind
 * is turned into a registry key and value, the value read there becomes the program to launch, and
 * an empty string stands for "not registered" all the way through, both for the installed checks
 * and for starting. Log playback takes another path, through an installed hook instead of a
 * process. The dialog at the end offers the available viewers and feeds the choice back into
 * openLogIn.
 */
#include "app/logging/windows/OpenLogIn.h"

#include "gui/graphics/LoadIcon.h"
#include "gui/windows/TaskDialog.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Launch.h"

#include <wx/app.h>
#include <wx/defs.h>

namespace txcore {

namespace {

struct RegisteredProgram
{
    const wchar_t* key;
    const wchar_t* value;
};

// The last case returns null pointers for kinds without a registered program, such as
// OpenLogInLogPlayback; callers must test key before building a string from it.
RegisteredProgram programOf(int kind)
{
    switch (kind) {
    case OpenLogInNuvData:
        return {L"Software/NUV/NUVdata", L"AppPath"};
    case OpenLogInLumoPro:
        return {L"Software/KORR/Brevic", L"AppPath"};
    case OpenLogInLumo:
        return {L"Software/KORR/DataAnalysis", L"AppPath"};
    case OpenLogInVorm99:
        return {L"Software/KORR/Vorm99", L"InstallDir"};
    default:
        return {nullptr, nullptr};
    }
}

// Takes the key by value and edits that copy, so "Software/NUV/NUVdata" in the table becomes
// "Software\NUV\NUVdata" for the lookup.
std::wstring backslashed(std::wstring key)
{
    for (wchar_t& c : key)
        if (c == L'/')
            c = L'\\';
    return key;
}

// Returns an empty string for a missing key, a missing value, a value that is not a string or a
// failed read, so callers cannot tell these apart. Text of type REG_EXPAND_SZ comes back with its
// variables unexpanded.
korr::String readString(const std::wstring& key, const wchar_t* name)
{
    using namespace korr::platform;
    RegKey handle = 0;
    if (regOpenKey(HKEY_LOCAL_MACHINE, key, KEY_READ, handle) != 0 || handle == 0)
        return korr::String();
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    korr::String text;
    // The first query passes no buffer and only learns type and byte count; fewer than two bytes
    // cannot hold one UTF-16 unit.
    if (regQueryValue(handle, name, &type, nullptr, &size) == 0 && size >= 2 &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<std::uint8_t> bytes(size);
        if (regQueryValue(handle, name, &type, bytes.data(), &size) == 0) {
            std::u16string units;
            // Joins byte pairs, low byte first, up to the first zero unit: 43 00 3A 00 00 00 gives
            // "C:". The bound i + 1 skips an odd last byte, and a value stored without a
            // terminator ends with the buffer.
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                const char16_t unit = char16_t(bytes[i] | (bytes[i + 1] << 8));
                if (unit == 0)
                    break;
                units.push_back(unit);
            }
            text = korr::String::fromUtf16(units.data(), units.size());
        }
    }
    // Reached on every path after a successful open, including failed queries; an early return
    // added above would leak the handle.
    regCloseKey(handle);
    return text;
}

void startProgram(int kind, const korr::String& path)
{
    // Looks the program up again at each start, so a viewer removed since the choice was offered
    // is quietly skipped.
    const korr::String program = registeredLogViewer(kind);
    if (program.empty())
        return;
    // A failure to start is not reported.
    korr::platform::launchDetached(logViewerArguments(program, path));
}

} // namespace

korr::String openLogInText(int kind)
{
    switch (kind) {
    case OpenLogInNone:
        return "-";
    case OpenLogInNuvData:
        return "NUVdata";
    case OpenLogInLumoPro:
        return "LUMO Pro";
    case OpenLogInLumo:
        return "LUMO";
    case OpenLogInVorm99:
        return "VORM99";
    case OpenLogInLogPlayback:
        return korr::translate("Log Playback");
    default:
        return korr::String();
    }
}

const korr::EnumNameTable<OpenLogIn>& openLogInNames()
{
    static const korr::EnumNameTable<OpenLogIn> table = [] {
        // The static local is filled once by the lambda. The names come from openLogInText, so the
        // translated "Log Playback" keeps the language in force at the first call.
        korr::EnumNameTable<OpenLogIn> names;
        names.defaultValue = OpenLogInNone;
        for (OpenLogIn kind : {OpenLogInNone, OpenLogInVorm99, OpenLogInLumo, OpenLogInLumoPro,
                               OpenLogInNuvData, OpenLogInLogPlayback})
            names.add(openLogInText(kind), kind);
        return names;
    }();
    return table;
}

korr::String registeredLogViewer(int kind)
{
    const RegisteredProgram program = programOf(kind);
    if (!program.key)
        return korr::String();
    // One store stands for both registry views.
    return readString(backslashed(program.key), program.value);
}

std::vector<std::string> logViewerArguments(const korr::String& program, const korr::String& path)
{
    return {program.ToStdString(wxConvUTF8), path.ToStdString(wxConvUTF8)};
}

void openLogIn(const korr::String& path, int kind)
{
    switch (kind) {
    case OpenLogInNuvData:
        openInNuvData(path);
        break;
    case OpenLogInLumoPro:
        openInLumoPro(path);
        break;
    case OpenLogInLumo:
        openInLumo(path);
        break;
    case OpenLogInVorm99:
        openInVorm99(path);
        break;
    case OpenLogInLogPlayback:
        openInLogPlayback(path);
        break;
    default:
        break;
    }
}

void openInNuvData(const korr::String& path)
{
    startProgram(OpenLogInNuvData, path);
}
void openInLumoPro(const korr::String& path)
{
    startProgram(OpenLogInLumoPro, path);
}
void openInLumo(const korr::String& path)
{
    startProgram(OpenLogInLumo, path);
}
void openInVorm99(const korr::String& path)
{
    startProgram(OpenLogInVorm99, path);
}

void openInLogPlayback(const korr::String& path)
{
    // An empty hook tests false, so the request is dropped without a message when no opener is
    // installed.
    if (const auto& open = LogPlaybackOpenerHook::get())
        open(path);
}

bool isLumoProInstalled()
{
    return !registeredLogViewer(OpenLogInLumoPro).empty();
}
bool isLumoInstalled()
{
    return !registeredLogViewer(OpenLogInLumo).empty();
}
bool isVorm99Installed()
{
    return !registeredLogViewer(OpenLogInVorm99).empty();
}

std::vector<OpenLogIn> availableLogViewers()
{
    // The order of the push_backs is the order of the dialog's buttons. NUVdata is not offered
    // here, though openLogIn accepts it.
    std::vector<OpenLogIn> viewers;
    if (isLumoProInstalled())
        viewers.push_back(OpenLogInLumoPro);
    if (isLumoInstalled())
        viewers.push_back(OpenLogInLumo);
    if (isVorm99Installed())
        viewers.push_back(OpenLogInVorm99);
    viewers.push_back(OpenLogInLogPlayback);
    return viewers;
}

korr::String stfLogTypeName()
{
    return korr::translate("STF Log");
}
korr::String stfLogExtension()
{
    return "stf";
}
korr::String stfLogFileFilter()
{
    return korr::translate("Log Files (*.stf)|*.stf");
}

korr::String applicationDisplayName()
{
    // wxTheApp is null when no application object exists, and the title is then empty.
    return wxTheApp ? korr::String(wxTheApp->GetAppDisplayName()) : korr::String();
}

void showOpenLogDialog(wxWindow* parent, const korr::String& path)
{
    using namespace korr::gui::wx;
    TaskDialogInfo info;
    info.title = applicationDisplayName();
    info.heading = korr::translate("Open Log");
    info.text = path;
    // The button id carries the kind: LUMO Pro (2) becomes 6001 and Log Playback (5) becomes 6004.
    for (OpenLogIn viewer : availableLogViewers())
        TaskDialogInfo::addButton(info.commandLinks, 5999 + viewer, openLogInText(viewer), 0, 0,
                                  loadIcon("go.png"));
    TaskDialogInfo::addButton(info.buttons, wxID_CANCEL, korr::translate("Cancel"));
    TaskDialog dialog(parent, info);
    const int id = dialog.ShowModal();
    // Subtracting the same base gives the kind back, 6001 to 2. wxID_CANCEL lies below the limit,
    // so cancelling opens nothing; the base and this limit must change together.
    if (id > 5998)
        openLogIn(path, id - 5999);
}

} // namespace txcore
