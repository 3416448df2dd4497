#include "core/runtime/system/VdfEditor.h"

#include "core/runtime/process/CommandLine.h"
#include "core/runtime/process/StartDetached.h"
#include "core/runtime/system/RegistryKey.h"

#include <mutex>
#include <optional>

namespace korr {

namespace {

const wchar_t* const kEditCommandPath = L"Vdf File/shell/edit/command";

// Stands for the path while the command is split: private-use characters,
// no blank and no quote, so it always stays inside one argument.
String pathMarker(const String& command)
{
    String marker(L"\uE000path\uE001");
    while (command.find(marker) != String::npos)
        marker += L"\uE001";
    return marker;
}

} // namespace

String readVdfEditCommand()
{
    try {
        RegistryKey key(registry::HKEY_CLASSES_ROOT);
        if (!key.exists(kEditCommandPath, registry::KEY_READ))
            return String();
        key.open(kEditCommandPath, registry::KEY_READ);
        bool ok = false;
        const RegistryValue value = key.queryValue(nullptr, &ok);
        if (!ok)
            return String();
        const String text = value.toString(String(), &ok);
        return ok ? text : String();
    } catch (const Exception&) {
        // The key went between the test and the open.
        return String();
    }
}

namespace {
std::mutex editCommandLock;
std::optional<String> editCommand;
} // namespace

String vdfEditCommand()
{
    std::lock_guard<std::mutex> lock(editCommandLock);
    if (!editCommand)
        editCommand = readVdfEditCommand();
    return *editCommand;
}

void resetVdfEditCommand()
{
    std::lock_guard<std::mutex> lock(editCommandLock);
    editCommand.reset();
}

bool hasVdfEditor()
{
    return !vdfEditCommand().empty();
}

std::vector<String> vdfEditArguments(const String& command, const String& path)
{
    if (command.empty())
        return {};
    const String marker = pathMarker(command);
    const String formatted = String(command).arg(marker);
    std::vector<String> arguments = splitCommandLine(formatted);
    for (String& argument : arguments) {
        std::wstring text = argument.toStdWString();
        const std::wstring from = marker.toStdWString();
        const std::wstring to = path.toStdWString();
        for (std::size_t at = text.find(from); at != std::wstring::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        argument = String(text);
    }
    return arguments;
}

void editVdf(const String& path)
{
    const std::vector<String> arguments = vdfEditArguments(vdfEditCommand(), path);
    if (!arguments.empty())
        startDetached(arguments);
}

} // namespace korr
