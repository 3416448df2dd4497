/*
 * Keeps a script and a temporary file in step in both directions, with one registered editor per
 * script owner. A save reaches checkFile through the folder watcher, then onFileChanged reads the
 * text and sets it on the owner; the owner's changed signal leads to onScriptChanged, which
 * rewrites the file. Both directions share lastText_, which stops a change from echoing back, and
 * lastWriteTime_, which filters out the editor's own writes.
 */
#include "app/script_tools/ExternalScriptEditor.h"

#include "app/scripting/IScriptable.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/foundation/values/Uuid.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MainThreadQueue.h"
#include "core/runtime/watch/DirectoryWatcher.h"
#include "platform/files/FileSystem.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

namespace txcore {

namespace {

// The first 49 failed reads in a row each post another try and the 50th posts none. Only a
// successful read sets the count back to 0.
constexpr int kMaxRetries = 50;

// The map owns the editors, keyed by the owner's address. An entry must go when its owner does,
// which onScriptDestroyed sees to.
std::map<IScriptable*, std::unique_ptr<ExternalScriptEditor>>& editors()
{
    static std::map<IScriptable*, std::unique_ptr<ExternalScriptEditor>> all;
    return all;
}

// One watcher serves all editors, and each registers the same folder under its own address. A
// callback may therefore concern another editor's file, which checkFile sorts out by the write
// time.
korr::DirectoryWatcher& watcher()
{
    static korr::DirectoryWatcher folderWatcher;
    return folderWatcher;
}

bool isNameStart(wchar_t ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == '$';
}

bool isNamePart(wchar_t ch)
{
    return isNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.';
}

// The script read back: at most kMaxScriptBytes (a larger file is a failed
// read, tried again like one the editor still holds).
bool readScriptFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // One byte above the limit is requested, so a file of exactly 4194304 bytes passes while a
    // larger one fills the extra byte and fails the size test.
    out.assign(kMaxScriptBytes + 1, '\0');
    in.read(out.data(), std::streamsize(out.size()));
    // Reaching the end early sets the stream's fail bit but not bad, and is the normal case here.
    // An empty file reads as an empty script.
    if (in.bad())
        return false;
    out.resize(std::size_t(in.gcount()));
    return out.size() <= kMaxScriptBytes;
}

} // namespace

korr::String externalScriptBaseName(const korr::String& title)
{
    std::wstring text = title.toStdWString();
    // 'Form: 1 on load' becomes '1 on load' and then '__on_load', as a digit may not come first.
    // Later colons and path separators turn into '_' as well. An empty title gives an empty base
    // name.
    const std::size_t colon = text.find(L':');
    if (colon != std::wstring::npos)
        text.erase(0, colon + 1);
    const auto isBlank = [](wchar_t ch) {
        return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n' || ch == L'\f' ||
               ch == L'\v';
    };
    while (!text.empty() && isBlank(text.front()))
        text.erase(text.begin());
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i == 0 ? !isNameStart(text[i]) : !isNamePart(text[i]))
            text[i] = L'_';
    return korr::String(text);
}

ExternalScriptEditor& ExternalScriptEditor::forScript(IScriptable* owner)
{
    auto& all = editors();
    auto it = all.find(owner);
    // Registered only once the constructor has finished, so one that throws leaves no entry. The
    // owner must not be null, as the constructor connects to its signals.
    if (it == all.end())
        it = all.emplace(owner,
                         std::unique_ptr<ExternalScriptEditor>(new ExternalScriptEditor(owner)))
                 .first;
    return *it->second;
}

ExternalScriptEditor* ExternalScriptEditor::find(IScriptable* owner)
{
    auto& all = editors();
    const auto it = all.find(owner);
    return it == all.end() ? nullptr : it->second.get();
}

ExternalScriptEditor::ExternalScriptEditor(IScriptable* owner) : owner_(owner)
{
    owner->destroyed.connect(this, [this] { onScriptDestroyed(); });
    owner->changed.connect(this, [this] { onScriptChanged(); });
    reloadTrigger_.connect(this, [this] { onFileChanged(); });

    const korr::String folder =
        korr::combinePath(korr::programDataPath(korr::String("Scripts")), korr::String("Temp"));
    korr::createDirectories(folder);
    const korr::String name = externalScriptBaseName(owner->scriptTitle()) + korr::String("_") +
                              korr::String::fromUtf8(korr::Uuid(1).toPackedString()) +
                              korr::String(".js");
    filePath_ = korr::combinePath(folder, name);
    lastText_ = owner->script();
    // A new file of this user's alone: never one that is there already, nor
    // one a link points to.
    const std::string bytes = lastText_.toUtf8();
    korr::platform::createPrivateFile(filePath_.toUtf8(), bytes.data(), bytes.size());
    // Read after the write, so a watcher report of this very write finds an equal time and is
    // ignored.
    lastWriteTime_ = korr::fileLastWriteTime(filePath_);
    watcher().watch(folder, this, [this](const korr::String&) {
        // Nothing that goes wrong here leaves the watcher's call.
        try {
            checkFile();
        } catch (const std::exception&) {
        }
    });
}

ExternalScriptEditor::~ExternalScriptEditor() = default;

void ExternalScriptEditor::writeFile(const korr::String& text)
{
    const std::string bytes = text.toUtf8();
    korr::platform::writeFileReplacing(filePath_.toUtf8(), bytes.data(), bytes.size());
    lastWriteTime_ = korr::fileLastWriteTime(filePath_);
}

void ExternalScriptEditor::checkFile()
{
    const std::uint64_t stamp = korr::fileLastWriteTime(filePath_);
    if (stamp == 0 || stamp == lastWriteTime_)
        return;
    // Stored before the read, so another report of the same save does not start a second reload.
    // If the read fails, reloadTrigger_ brings the next try.
    lastWriteTime_ = stamp;
    onFileChanged();
}

void ExternalScriptEditor::onFileChanged()
{
    std::string bytes;
    if (!readScriptFile(filePath_.toUtf8(), bytes)) {
        // Posting instead of looping lets the main loop run between tries.
        if (++retries_ < kMaxRetries)
            korr::postSignalToMainThread(reloadTrigger_);
        return;
    }
    retries_ = 0;
    const korr::String text = korr::String::fromUtf8(bytes);
    if (text == lastText_)
        return;
    // Set before setScript: when the owner then signals the change, onScriptChanged finds the same
    // text and does not write the file again.
    lastText_ = text;
    owner_->setScript(text);
}

void ExternalScriptEditor::onScriptChanged()
{
    const korr::String script = owner_->script();
    if (script == lastText_)
        return;
    // Recorded before the write, so reading this text back from the file does not set it on the
    // owner again.
    lastText_ = script;
    writeFile(script);
}

void ExternalScriptEditor::onScriptDestroyed()
{
    // The path is a member, so the file is removed while the editor still exists. A file that is
    // already gone is no obstacle, as the result is not used.
    std::remove(filePath_.toUtf8().c_str());
    // Last: this destroys the editor.
    editors().erase(owner_);
}

} // namespace txcore
