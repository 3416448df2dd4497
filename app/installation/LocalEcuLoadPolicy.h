#pragma once
// txcore::LocalEcuLoadPolicy: how one request for the definition of an ECU
// identity is served, made for each request and dropped after it: the parent
// of the prompts, whether installed definitions are compared with their
// original files ("check_original_vdf_updates", on by default), an optional
// archive key provider (none in this application), the A2L loader, the
// loaded notification and the application's temporary folder that archive
// items are extracted below.
//
// make() builds the application's policy: its A2L loader imports through
// the A2L import with the seed-and-key folder of "xcp/seed_and_key_folder",
// collects the import's messages and hands them to a message sink once the
// request ends, also when it loaded nothing (the trace log unless the
// application gives another sink). The loader never throws: an import that
// fails adds one message "An exception occurred: " and the reason (code 1,
// no file or place) and loads nothing. Main thread.
#include "app/installation/EcuFileType.h"
#include "core/foundation/base/String.h"
#include "ecu/definition/EcuIdentity.h"
#include "ecu/services/EcuServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korr {
class ISettings;
}

namespace vellora {
class Vdf;
}

namespace txcore {

class InstallPrompts;

// What a loader is handed: a file, or the deciphered bytes of an archive
// item (named after the item), with its kind (one EcuFileType bit).
struct EcuLoadSource
{
    korr::String path;
    std::shared_ptr<const std::vector<std::uint8_t>> buffer;
    unsigned kind = 0;

    bool inMemory() const { return buffer != nullptr; }
};

// One message of an A2L import, as the "A2L Messages" view lists it.
struct A2lLoadMessage
{
    korr::String file;
    int line = 0;
    int column = 0;
    int code = 0;
    korr::String text;
};

using A2lMessageSink = std::function<void(const std::vector<A2lLoadMessage>& messages)>;

// A candidate key of an archive: its id and material.
struct ArchiveKeyCandidate
{
    std::uint32_t id = 0;
    vellora::EcuDefKey key{};
};

class LocalEcuLoadPolicy
{
public:
    using KeyProvider =
        std::function<std::vector<ArchiveKeyCandidate>(const vellora::EcuIdentity& identity)>;
    using A2lLoader = std::function<std::shared_ptr<vellora::Vdf>(const EcuLoadSource& source)>;
    using LoadedNotification = std::function<void(const std::shared_ptr<vellora::Vdf>& vdf)>;

    // Where the prompts show themselves; must be set.
    InstallPrompts* parent = nullptr;
    bool checkOriginals = true;
    KeyProvider keyProvider;
    A2lLoader a2lLoader;
    // Called when a request ends, with its definition or null.
    LoadedNotification loaded;
    // Archive items that are not enciphered are extracted below it.
    korr::String temporaryFolder;

    // "temp" in the user's program data folder: the user's own, unlike the
    // system's shared temporary folder, where another user could place
    // links under the names extraction uses.
    static korr::String defaultTemporaryFolder();

    // The preference of the check-originals flag.
    static const wchar_t* const kCheckOriginalsKey; // "check_original_vdf_updates"

    // A policy for loading a file the user chose: the parent, the plain A2L
    // import (messages to the parent's A2L message sink, else the trace log)
    // and the default temporary folder.
    static LocalEcuLoadPolicy forParent(InstallPrompts& parent);
    // The application's policy (see above); `sink` null: the trace log.
    static LocalEcuLoadPolicy make(InstallPrompts& parent, const korr::ISettings& settings,
                                   const korr::String& temporaryFolder,
                                   A2lMessageSink sink = nullptr);
};

// Writes the messages to the trace log, one line each.
void traceA2lMessages(const std::vector<A2lLoadMessage>& messages);

} // namespace txcore
