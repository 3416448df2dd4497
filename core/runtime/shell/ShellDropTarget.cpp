#include "core/runtime/shell/ShellDropTarget.h"

#include "core/foundation/paths/NativePath.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/shell/ShellLink.h"
#include "core/runtime/shell/ShellMenu.h"
#include "platform/errors/WinError.h"
#include "platform/files/FileSystem.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace korr {
namespace {

namespace fs = std::filesystem;

bool sameFileSystem(const String& a, const String& b)
{
    platform::FileStatus sa;
    platform::FileStatus sb;
    return platform::fileStatus(nativeBytesOfPath(a), sa) &&
           platform::fileStatus(nativeBytesOfPath(b), sb) && sa.device == sb.device;
}

} // namespace

ShellDropTarget::ShellDropTarget(String folder) : folder_(std::move(folder)) {}

unsigned ShellDropTarget::dragEnter(const std::vector<String>& paths, unsigned keys,
                                    unsigned allowed) const
{
    if (paths.empty() || folder_.empty())
        return 0;
    // The folder's parents as they are on disk: a folder reached through a
    // link may lie inside a dropped folder that its own path never names.
    std::error_code resolveError;
    const fs::path resolved = fs::weakly_canonical(native_path::toPath(folder_), resolveError);
    const String folder = resolveError ? folder_ : native_path::fromPath(resolved);
    for (const String& path : paths)
        if (path.empty() || isSameOrParentFolder(path, folder))
            return 0;
    const bool control = (keys & shellKeyControl) != 0;
    const bool shift = (keys & shellKeyShift) != 0;
    unsigned effect;
    if ((keys & shellKeyAlt) || (control && shift))
        effect = shellPasteLink;
    else if (control)
        effect = shellPasteCopy;
    else if (shift)
        effect = shellPasteMove;
    else
        effect = sameFileSystem(paths.front(), folder_) ? shellPasteMove : shellPasteCopy;
    return (effect & allowed) ? effect : 0;
}

bool ShellDropTarget::drop(const std::vector<String>& paths, unsigned effect) const
{
    if (effect != shellPasteCopy && effect != shellPasteMove && effect != shellPasteLink)
        return platform::failWith(platform::ERROR_INVALID_PARAMETER);
    if (!dragEnter(paths, 0, shellPasteCopy | shellPasteMove))
        return platform::failWith(platform::ERROR_INVALID_PARAMETER);
    for (const String& source : paths) {
        const String name = fileName(source);
        std::error_code ec;
        if (effect == shellPasteLink) {
            ShellLinkFile link;
            link.name = name;
            link.url = fileUrlOfPath(absolutePath(source));
            if (!writeShellLinkFile(freePathIn(folder_, name + ".desktop"), link))
                return false;
        } else if (effect == shellPasteMove) {
            // Moving into the folder that already holds it changes nothing.
            if (isSameFile(parentPath(absolutePath(source)), folder_))
                continue;
            if (!shellFileOperation(shellRename, {source}, {combinePath(folder_, name)}))
                return false;
        } else {
            // Links are copied as links: following them would copy what lies
            // outside the folder, and a link back to it would never end. A
            // copy that fails part of the way is taken away again.
            // A dropped link stands for what it leads to.
            const fs::path target = native_path::toPath(freePathIn(folder_, name));
            fs::path from = native_path::toPath(source);
            if (fs::is_symlink(fs::symlink_status(from, ec)))
                from = fs::canonical(from, ec);
            if (!ec)
                fs::copy(from, target,
                         fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
            if (ec) {
                if (ec != std::errc::file_exists) {
                    std::error_code ignored;
                    fs::remove_all(target, ignored);
                }
                return platform::failWithErrno(ec.value());
            }
        }
    }
    return true;
}

} // namespace korr
