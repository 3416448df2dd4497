/*
 * Wraps a caller's A2L reader in the choosing, loading and error handling around it. The outcome
 * is a cancelled flag, an applied flag or an error text, and exceptions derived from
 * std::exception in the load or the reader become that text.
 */
#include "app/ports/XcpA2lFill.h"

#include "ecu/a2l/File.h"

#include "core/foundation/base/Exception.h"

#include <exception>
#include <filesystem>

namespace txcore {

A2lFillResult fillFromA2l(korr::Settings& settings, const A2lFileChooser& chooser,
                          const korr::String& notFoundText,
                          const std::function<bool(const A2L::File&)>& read)
{
    A2lFillResult result;
    const korr::String key(L"a2l");
    korr::String folder;
    try {
        folder = settings.getLastFolder(key);
    } catch (const korr::Exception&) {
        // A store without remembered folders starts the chooser anywhere.
    }
    const std::optional<korr::String> path = chooser(folder);
    if (!path) {
        result.cancelled = true;
        return result;
    }
    const std::string utf8 = path->toUtf8();
    // Failing to remember the folder does not stop the load.
    try {
        settings.setLastFolder(
            key, korr::String::fromUtf8(std::filesystem::path(utf8).parent_path().string()));
    } catch (const korr::Exception&) {
    }
    try {
        // The file lives inside this block, so the reader must copy out whatever it keeps.
        A2L::File file;
        const int code = file.load(utf8);
        // Codes 1 to 3999 stop here; 0, negative codes and 4000 upwards go on to the reader.
        if (code > 0 && code < 4000) {
            result.error = korr::translate(L"Load failed");
            return result;
        }
        if (!read(file)) {
            result.error = notFoundText;
            return result;
        }
        result.applied = true;
    } catch (const std::exception& e) {
        // A2L errors, and a value too large for its field.
        result.error = korr::String::fromUtf8(e.what());
    }
    return result;
}

} // namespace txcore
