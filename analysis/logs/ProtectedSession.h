#pragma once
// The store session of logger setups and STF logs: opens and saves stores
// that may be protected (enciphered with the store password of the STF
// format), and answers the access-control questions of the store's list.
#include "analysis/logs/SetupAccessList.h"
#include "core/foundation/base/String.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>
#include <string>

namespace lumo {

// The text a store whose access-control list is of a newer format is refused
// with (before translation); %0 the application's name.
inline constexpr const char* kNewerAccessListText =
    "This file can only be opened with a more recent version of %0";

// kNewerAccessListText translated, with the running application's name.
korr::String newerAccessListMessage();

enum class StoreOpenMode
{
    ReadOnly,
    Update
};

// How a store is opened or saved: whether it is saved protected, the store
// password (empty: the password of the STF format), and whether an open
// leaves the large values (sample data) in the file, read on demand, instead
// of reading the whole store into memory. A save ignores `streamed`.
struct StoreAccessOptions
{
    bool protectedStore = false;
    std::string password;
    bool streamed = false;
};

class ProtectedSession : public Zephrin5::Session, public StoreAccessControl
{
public:
    // The file type the library gives a protected setup store.
    static constexpr std::uint16_t kProtectedFileType = ZP5_FILE_TYPE_PROTECTED;

    ProtectedSession() = default;
    ~ProtectedSession() override;

    // Opens the store at the path with the password, streamed when the
    // options say so; the library's result, ZP5_OK on success. The
    // access-control list, when the store has one, is built from it; a list
    // of a format version other than 0 closes the session again and throws
    // korr::Exception with newerAccessListMessage(). A
    // streamed store keeps its file open until the session and every stream
    // made from it have ended; saving it, also over its own file, writes
    // every value.
    int open(const korr::String& path, StoreOpenMode mode, const StoreAccessOptions& options = {});
    // The same from a store image in memory (never streamed): the store is
    // read whole, so the bytes may go once this returns.
    int open(const void* image, std::uint64_t size, StoreOpenMode mode,
             const StoreAccessOptions& options = {});
    // Saves to the path (through a new file renamed over the old one), with
    // the password and, when the options or the opened store say so,
    // protected; the library's result. A read-only session refuses with
    // ZP5_E_INVALID_ARGUMENT.
    int saveAs(const korr::String& path, const StoreAccessOptions& options = {});
    int close() override;

    StoreOpenMode mode() const { return mode_; }
    // Whether the opened store was a protected setup store.
    bool openedProtected() const { return openedProtected_; }
    // Whether the store holds a setup access-control list.
    bool hasAccessList() const { return hasAccessControl(); }

private:
    // A protected session opens through the overloads above, which build the
    // access-control list; the library session's own open stays hidden.
    using Zephrin5::Session::open;
    int openFrom(ZP5_IoOptions& source, StoreOpenMode mode, const StoreAccessOptions& options);

    StoreOpenMode mode_ = StoreOpenMode::Update;
    bool openedProtected_ = false;
};

} // namespace lumo
