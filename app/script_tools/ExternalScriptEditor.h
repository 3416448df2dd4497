#pragma once
// Editing a script in the outside code editor. The script is written (UTF-8,
// no byte order mark) to a new file of the user's alone (mode 0600, never
// an existing entry or one a link points to) in the program's "Scripts/Temp"
// folder, named after the script's title (what follows its first ':',
// trimmed, characters other than letters, '_', '$' and, after the first,
// digits, '-' and '.' made '_'), then '_', a new UUID's 32 hexadecimal
// digits and ".js". A folder watcher tells of the file's saves: a new
// last-write time reloads it, and a text that differs from the last known
// one becomes the owner's script. A read that fails (the editor may still
// hold the file, or it grew beyond kMaxScriptBytes) is tried again from the
// main loop, at most 50 times in a row; bytes that are not UTF-8 read as
// replacement characters. A change of the owner's script is written to the file. The owner's
// end deletes the file and the editor. Main thread only.
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"

#include <cstddef>
#include <cstdint>

namespace txcore {

class IScriptable;

// The largest script read back from the outside editor's file.
inline constexpr std::size_t kMaxScriptBytes = 4 * 1024 * 1024;

// The file name of a script's temporary file before the UUID: the title's
// part after its first ':', trimmed, with every character that may not stand
// in a script name made '_'.
korr::String externalScriptBaseName(const korr::String& title);

class ExternalScriptEditor : public korr::GuardedObject
{
public:
    // The editor of `owner`, made and registered on the first call.
    static ExternalScriptEditor& forScript(IScriptable* owner);
    // The registered editor of `owner`, or null.
    static ExternalScriptEditor* find(IScriptable* owner);

    ~ExternalScriptEditor() override;

    const korr::String& filePath() const { return filePath_; }
    int retries() const { return retries_; }

    // The folder watcher's call: a new last-write time reloads the file.
    void checkFile();
    // Reads the file; a text that differs from the last known one becomes
    // the owner's script.
    void onFileChanged();

private:
    explicit ExternalScriptEditor(IScriptable* owner);
    void onScriptChanged();
    void onScriptDestroyed();
    void writeFile(const korr::String& text);

    IScriptable* owner_;
    korr::String filePath_;
    std::uint64_t lastWriteTime_ = 0;
    korr::String lastText_;
    int retries_ = 0;
    korr::Signal0 reloadTrigger_;
};

} // namespace txcore
