/*
 * Opens and saves stores through the library session, passing the password and the protection flag
 * as access options each time. Both public open overloads fill a source description and hand it to
 * openFrom, which clears the state of the previous store, opens the new one, records its file type
 * and attaches the access control to its handle. saveAs relies on that state: the mode decides
 * whether it may save, and a recorded protection carries over.
 */
#include "analysis/logs/ProtectedSession.h"

#include "analysis/logs/StfFormat.h"
#include "core/foundation/base/Exception.h"

#include <wx/app.h>

namespace lumo {
namespace {

std::string passwordOf(const StoreAccessOptions& options)
{
    return options.password.empty() ? stf::stfStorePassword() : options.password;
}

} // namespace

korr::String newerAccessListMessage()
{
    const wxAppConsole* app = wxAppConsole::GetInstance();
    const korr::String name = app ? korr::String(app->GetAppDisplayName()) : korr::String();
    return korr::translate(korr::String(kNewerAccessListText)).arg(name);
}

ProtectedSession::~ProtectedSession()
{
    // Detached in this body because the base classes, which the call works on, are destroyed right
    // after it.
    attachAccessControl(nullptr);
}

int ProtectedSession::open(const korr::String& path, StoreOpenMode mode,
                           const StoreAccessOptions& options)
{
    // source.path points into this string, so it must stay alive until openFrom returns.
    const std::u16string filePath = path.toUtf16();
    ZP5_IoOptions source{};
    source.flags = ZP5_IO_PATH | (options.streamed ? std::uint32_t(ZP5_IO_STREAMED) : 0u);
    source.path = filePath.c_str();
    return openFrom(source, mode, options);
}

int ProtectedSession::open(const void* image, std::uint64_t size, StoreOpenMode mode,
                           const StoreAccessOptions& options)
{
    ZP5_IoOptions source{};
    source.flags = ZP5_IO_MEMORY;
    source.buffer = const_cast<void*>(image);
    source.size = size;
    return openFrom(source, mode, options);
}

int ProtectedSession::openFrom(ZP5_IoOptions& source, StoreOpenMode mode,
                               const StoreAccessOptions& options)
{
    // State is cleared before the attempt, so a failed open does not leave the previous store's
    // protection flag or list behind; mode_ already holds the new mode then.
    attachAccessControl(nullptr);
    openedProtected_ = false;
    mode_ = mode;
    reset();
    const std::string password = passwordOf(options);
    const ZP5_Option accessOptions[] = {{ZP5_OPTION_ACCESS_KEY, password.size(), password.data()},
                                        {ZP5_OPTION_PROTECTED, 0, nullptr}};
    source.optionCount = 2;
    source.options = accessOptions;
    const int result = ZP5_open(handle(), &source);
    if (result != ZP5_OK)
        return result;
    openedProtected_ = ZP5_fileType(handle()) == kProtectedFileType;
    attachAccessControl(handle());
    if (accessList() && !accessList()->isReadableVersion()) {
        // Closed before the throw, so the caller is not left with an open session on a refused
        // store.
        close();
        throw korr::Exception(newerAccessListMessage());
    }
    return result;
}

int ProtectedSession::saveAs(const korr::String& path, const StoreAccessOptions& options)
{
    if (mode_ == StoreOpenMode::ReadOnly || !handle())
        return ZP5_E_INVALID_ARGUMENT;
    const std::u16string filePath = path.toUtf16();
    const std::string password = passwordOf(options);
    // The options can add protection but not remove it: a store opened protected is saved
    // protected even with protectedStore false.
    const bool protect = options.protectedStore || openedProtected_;
    const ZP5_Option accessOptions[] = {{ZP5_OPTION_ACCESS_KEY, password.size(), password.data()},
                                        {ZP5_OPTION_PROTECTED, protect ? 1u : 0u, nullptr}};
    ZP5_IoOptions target{};
    target.flags = ZP5_IO_PATH;
    target.path = filePath.c_str();
    target.optionCount = 2;
    target.options = accessOptions;
    return ZP5_save(handle(), &target);
}

int ProtectedSession::close()
{
    attachAccessControl(nullptr);
    openedProtected_ = false;
    return Zephrin5::Session::close();
}

} // namespace lumo
