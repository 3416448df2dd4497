// The C entry points: argument checks, error recording and the translation of
// exceptions into result codes (nothing may unwind through a C caller).
#include "platform/zephrin5/Store.h"

#include <algorithm>
#include <cstring>
#include <new>

ZP5_Session::ZP5_Session()
{
    root = zephrin5::newItem(*this, nullptr, 0);
}

ZP5_Session::~ZP5_Session() = default;

namespace zephrin5 {

Status fail(int code, std::string text)
{
    return Status{code, std::move(text)};
}

std::string errnoText(const char* what, const std::string& subject, int error)
{
    std::string text = what;
    if (!subject.empty())
        text += " '" + subject + "'";
    if (error)
        text += std::string(": ") + std::strerror(error);
    return text;
}

namespace {

thread_local int threadError = 0;
thread_local std::string threadErrorText;

void record(ZP5_Session* session, const Status& status)
{
    // Texts are only touched around failures: this runs on every call.
    threadError = status.code;
    if (status.code || !threadErrorText.empty())
        threadErrorText = status.text;
    if (session) {
        session->lastError = status.code;
        if (status.code || !session->lastErrorText.empty())
            session->lastErrorText = status.text;
    }
}

// Runs `body` and turns an escaping exception into a failure.
template <class F>
Status guarded(F&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return fail(ZP5_E_NO_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        return fail(ZP5_E_IO, e.what());
    } catch (...) {
        return fail(ZP5_E_IO, "unexpected failure");
    }
}

ZP5_Session* sessionOf(const ZP5_Item* item)
{
    return item ? item->session : nullptr;
}

Status live(const ZP5_Item* item)
{
    if (!item)
        return fail(ZP5_E_INVALID_ARGUMENT, "no item");
    if (item->detached)
        return fail(ZP5_E_DETACHED, "the item was deleted");
    return {};
}

Status live(const ZP5_Item* a, const ZP5_Item* b)
{
    Status status = live(a);
    return status.ok() ? live(b) : status;
}

Status noSession()
{
    return fail(ZP5_E_INVALID_ARGUMENT, "no session");
}
Status noValue(std::uint16_t vid)
{
    return fail(ZP5_E_NOT_FOUND, "no value " + std::to_string(vid));
}

// The value a handle names, when it is still there and belongs to the session.
Status valueOf(ZP5_Session* session, ZP5_Value* value)
{
    if (!session || !value)
        return fail(ZP5_E_INVALID_ARGUMENT, "no session or value");
    if (value->owner->session != session)
        return fail(ZP5_E_INVALID_ARGUMENT, "the value belongs to another session");
    if (value->owner->detached || value->storage == Storage::Dead)
        return fail(ZP5_E_NOT_FOUND, "the value was deleted");
    return {};
}

// ---- the entry guard ----
// Every entry point runs its body through one guard: the handles it was
// given are checked first (a session must be there; an item there and not
// deleted; a value there, of the session and not deleted), the body runs only
// when they pass, an escaping exception becomes a failure, and the outcome is
// recorded for ZP5_lastError in the session the call belongs to.

// What an entry point was handed: the session its outcome is recorded in and
// the check of its handles.
struct Entry
{
    ZP5_Session* session = nullptr;
    Status check;
};

// A call that names no handle; recorded in `session` (null: the thread only).
Entry unchecked(ZP5_Session* session = nullptr)
{
    return {session, {}};
}

Entry onSession(ZP5_Session* session)
{
    return {session, session ? Status{} : noSession()};
}

// Recorded in the item's session.
Entry onItem(const ZP5_Item* item)
{
    return {sessionOf(item), live(item)};
}

// Two items, checked in this order; recorded in the session of `recordIn`.
Entry onItems(const ZP5_Item* first, const ZP5_Item* second, const ZP5_Item* recordIn)
{
    return {sessionOf(recordIn), live(first, second)};
}

Entry onValue(ZP5_Session* session, ZP5_Value* value)
{
    return {session, valueOf(session, value)};
}

// A value read through a stream; recorded for the thread only, since streams
// run on other threads and leave their session's last error alone.
Entry onStreamValue(ZP5_Stream* stream, ZP5_Value* value)
{
    return {nullptr,
            stream ? valueOf(stream->session, value) : fail(ZP5_E_INVALID_ARGUMENT, "no stream")};
}

template <class F>
Status enter(const Entry& entry, F&& body)
{
    const Status status = entry.check.ok() ? guarded(body) : entry.check;
    record(entry.session, status);
    return status;
}

// Runs `body`, which fills the result and returns a status; a failure gives
// `failed` as the result.
template <class T, class F>
T call(const Entry& entry, T failed, F&& body)
{
    T result = failed;
    const Status status = enter(entry, [&] { return body(result); });
    return status.ok() ? result : failed;
}

// For the calls whose result is the result code itself.
template <class F>
int callCode(const Entry& entry, F&& body)
{
    return enter(entry, body).code;
}

std::vector<std::uint8_t> utf16Bytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes((text.size() + 1) * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(text[i]);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    return bytes;
}

template <class Char>
std::size_t deliverText(const std::basic_string<Char>& text, Char* buffer, std::size_t capacity)
{
    if (text.empty())
        return 0;
    std::size_t needed = text.size() + 1;
    if (buffer && capacity >= needed) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
        buffer[text.size()] = 0;
    } else if (buffer && capacity) {
        buffer[0] = 0;
    }
    return needed;
}

// The first child of type `tid` whose value `vid` matches (any child for vid
// 0) into `found`.
template <class Match>
Status findChild(ZP5_Item& item, std::uint16_t tid, std::uint16_t vid, ZP5_Item*& found,
                 Match&& match)
{
    if (Group* group = findGroup(item, tid)) {
        for (ZP5_Item* child : group->items) {
            if (vid == 0) {
                found = child;
                return {};
            }
            const ZP5_Value* value = findValue(*child, vid);
            if (!value)
                continue;
            bool equal = false;
            Status status = match(*value, equal);
            if (!status.ok())
                return status;
            if (equal) {
                found = child;
                return {};
            }
        }
    }
    return fail(ZP5_E_NOT_FOUND, "no matching item");
}

} // namespace

// The entry points stand in this namespace to reach its helpers unqualified;
// their C language linkage makes each the global function Zephrin5.h declares.
extern "C" {

// ---- sessions ----

ZP5_Session* ZP5_newSession(void)
{
    return call<ZP5_Session*>(unchecked(), nullptr, [](ZP5_Session*& result) {
        result = new ZP5_Session;
        return Status{};
    });
}

int ZP5_addRefCount(ZP5_Session* session)
{
    return call<int>(onSession(session), 0, [&](int& result) {
        result = ++session->references;
        return Status{};
    });
}

int ZP5_remRefCount(ZP5_Session* session)
{
    if (!session) {
        record(nullptr, noSession());
        return 0;
    }
    int count = --session->references;
    if (count > 0) {
        record(session, {});
        return count;
    }
    delete session;
    record(nullptr, {});
    return 0;
}

int ZP5_open(ZP5_Session* session, const ZP5_IoOptions* source)
{
    return callCode(onSession(session), [&] {
        if (!source)
            return fail(ZP5_E_INVALID_ARGUMENT, "no source");
        return openStore(*session, *source);
    });
}

int ZP5_save(ZP5_Session* session, const ZP5_IoOptions* target)
{
    return callCode(onSession(session), [&] {
        if (!target)
            return fail(ZP5_E_INVALID_ARGUMENT, "no target");
        return saveStore(*session, *target);
    });
}

uint64_t ZP5_saveSize(ZP5_Session* session)
{
    return call<std::uint64_t>(onSession(session), 0,
                               [&](std::uint64_t& result) { return imageSize(*session, result); });
}

int ZP5_lastError(const ZP5_Session* session)
{
    return session ? session->lastError : threadError;
}

const char* ZP5_lastErrorString(const ZP5_Session* session)
{
    if (!session)
        return threadErrorText.c_str();
    return session->lastError ? session->lastErrorText.c_str() : "";
}

uint16_t ZP5_fileType(const ZP5_Session* session)
{
    return session ? session->fileType : 0;
}

int ZP5_isStreamed(const ZP5_Session* session)
{
    return session && session->streamed && session->backing ? 1 : 0;
}

int ZP5_moveToRam(ZP5_Session* session)
{
    return callCode(onSession(session), [&] { return moveToRam(*session); });
}

ZP5_Stream* ZP5_createStream(ZP5_Session* session)
{
    return call<ZP5_Stream*>(onSession(session), nullptr, [&](ZP5_Stream*& result) {
        result = new ZP5_Stream{session};
        ++session->references; // the stream keeps its session
        return Status{};
    });
}

void ZP5_destroyStream(ZP5_Stream* stream)
{
    if (!stream)
        return;
    ZP5_Session* session = stream->session;
    delete stream;
    if (--session->references <= 0)
        delete session;
}

uint64_t ZP5_readStream(ZP5_Stream* stream, ZP5_Value* value, uint64_t offset, void* buffer,
                        uint64_t length)
{
    return call<std::uint64_t>(onStreamValue(stream, value), 0, [&](std::uint64_t& result) {
        if (offset > value->size)
            return fail(ZP5_E_RANGE, "read beyond the end of a value");
        std::uint64_t n = std::min(length, value->size - offset);
        if (n && !buffer)
            return fail(ZP5_E_INVALID_ARGUMENT, "no buffer");
        result = n;
        return readBytes(*value, offset, buffer, n);
    });
}

int ZP5_setGlobalTempDir(const char16_t* folder)
{
    return callCode(unchecked(), [&] {
        std::string path;
        if (folder && !pathFromUtf16(folder, path))
            return fail(ZP5_E_INVALID_ARGUMENT, "no usable folder");
        setTempFolder(path); // empty: back to $TMPDIR or /tmp
        return Status{};
    });
}

// ---- the tree ----

ZP5_Item* ZP5_getRoot(ZP5_Session* session)
{
    return call<ZP5_Item*>(onSession(session), nullptr, [&](ZP5_Item*& result) {
        result = session->root;
        return Status{};
    });
}

ZP5_Item* ZP5_getItem(ZP5_Item* item, uint16_t tid, uint32_t index)
{
    return call<ZP5_Item*>(onItem(item), nullptr, [&](ZP5_Item*& result) {
        Group* group = findGroup(*item, tid);
        std::size_t count = group ? group->items.size() : 0;
        if (index == ZP5_INDEX_LAST || index == UINT32_MAX)
            index = static_cast<std::uint32_t>(count - 1);
        if (!group || index >= count)
            return fail(ZP5_E_NOT_FOUND,
                        "no item " + std::to_string(tid) + "[" + std::to_string(index) + "]");
        result = group->items[index];
        return Status{};
    });
}

uint32_t ZP5_getItemCount(ZP5_Item* item, uint16_t tid)
{
    return call<std::uint32_t>(onItem(item), 0, [&](std::uint32_t& result) {
        Group* group = findGroup(*item, tid);
        result = group ? static_cast<std::uint32_t>(group->items.size()) : 0;
        return Status{};
    });
}

ZP5_Item* ZP5_getParent(ZP5_Item* item)
{
    return call<ZP5_Item*>(onItem(item), nullptr, [&](ZP5_Item*& result) {
        result = item->parent;
        return Status{};
    });
}

uint16_t ZP5_getTid(ZP5_Item* item, uint32_t* index)
{
    return call<std::uint16_t>(onItem(item), 0, [&](std::uint16_t& result) {
        std::uint32_t position = 0;
        if (item->parent) {
            if (Group* group = findGroup(*item->parent, item->tid)) {
                renumber(*group);
                position = item->index;
            }
        }
        if (index)
            *index = position;
        result = item->parent ? item->tid : 0;
        return Status{};
    });
}

int ZP5_changeTid(ZP5_Item* item, uint16_t tid)
{
    return callCode(onItem(item), [&] {
        if (!item->parent || tid == 0)
            return fail(ZP5_E_INVALID_ARGUMENT, "the root has no type id to change");
        if (tid == item->tid)
            return Status{};
        ZP5_Item& parent = *item->parent;
        Group* target = findGroup(parent, tid);
        if (target && target->items.size() >= kMaxChildrenPerType)
            return fail(ZP5_E_LIMIT, "too many children of one type id");
        Group* group = findGroup(parent, item->tid);
        auto it = std::find(group->items.begin(), group->items.end(), item);
        if (it + 1 != group->items.end())
            group->indexValid = false;
        group->items.erase(it);
        if (group->items.empty())
            parent.groups.erase(parent.groups.begin() + (group - parent.groups.data()));
        item->tid = tid;
        Group& moved = groupFor(parent, tid);
        item->index = static_cast<std::uint32_t>(moved.items.size());
        moved.items.push_back(item);
        return Status{};
    });
}

uint32_t ZP5_getTypeList(ZP5_Item* item, uint16_t* buffer, uint32_t capacity)
{
    return call<std::uint32_t>(onItem(item), 0, [&](std::uint32_t& result) {
        result = static_cast<std::uint32_t>(item->groups.size());
        for (std::uint32_t i = 0; buffer && i < std::min(result, capacity); ++i)
            buffer[i] = item->groups[i].tid;
        return Status{};
    });
}

uint16_t ZP5_getTypeListItem(ZP5_Item* item, uint32_t index)
{
    return call<std::uint16_t>(onItem(item), 0, [&](std::uint16_t& result) {
        if (index >= item->groups.size())
            return fail(ZP5_E_NOT_FOUND, "type list index out of range");
        result = item->groups[index].tid;
        return Status{};
    });
}

int ZP5_isItemDetached(ZP5_Item* item)
{
    return !item || item->detached ? 1 : 0;
}

int ZP5_appendItems(ZP5_Item* item, uint16_t tid, uint32_t count)
{
    return callCode(onItem(item), [&] {
        if (tid == 0)
            return fail(ZP5_E_INVALID_ARGUMENT, "type id 0 belongs to the root");
        if (count && item->depth + 1u > kMaxDepth)
            return fail(ZP5_E_LIMIT, "items nested too deeply");
        Group* group = findGroup(*item, tid);
        if ((group ? group->items.size() : 0) + count > kMaxChildrenPerType)
            return fail(ZP5_E_LIMIT, "too many children of one type id");
        if (item->session->liveItems + count > kMaxItems)
            return fail(ZP5_E_LIMIT, "too many items in one store");
        if (count)
            groupFor(*item, tid).items.reserve((group ? group->items.size() : 0) + count);
        for (std::uint32_t i = 0; i < count; ++i)
            newItem(*item->session, item, tid);
        return Status{};
    });
}

int ZP5_deleteItems(ZP5_Item* item, uint16_t tid)
{
    return callCode(onItem(item), [&] {
        detachChildren(*item, tid);
        return Status{};
    });
}

int ZP5_deleteItem(ZP5_Item* item)
{
    return callCode(onItem(item), [&] {
        if (!item->parent)
            return fail(ZP5_E_INVALID_ARGUMENT, "the root cannot be deleted");
        detach(*item);
        return Status{};
    });
}

int ZP5_moveItem(ZP5_Item* item, uint32_t index)
{
    return callCode(onItem(item), [&] {
        if (!item->parent)
            return fail(ZP5_E_INVALID_ARGUMENT, "the root cannot be moved");
        Group& group = *findGroup(*item->parent, item->tid);
        if (index == ZP5_INDEX_LAST || index == UINT32_MAX)
            index = static_cast<std::uint32_t>(group.items.size() - 1);
        if (index >= group.items.size())
            return fail(ZP5_E_RANGE, "position beyond the last sibling");
        auto from = std::find(group.items.begin(), group.items.end(), item);
        auto to = group.items.begin() + index;
        if (from < to)
            std::rotate(from, from + 1, to + 1);
        else if (to < from)
            std::rotate(to, from, from + 1);
        group.indexValid = false;
        return Status{};
    });
}

int ZP5_copyValues(ZP5_Item* source, ZP5_Item* destination)
{
    return callCode(onItems(source, destination, destination), [&] {
        if (source == destination)
            return Status{};
        std::vector<ZP5_Value*> values = source->values;
        for (const ZP5_Value* value : values) {
            Status status = copyValueInto(*value, *destination);
            if (!status.ok())
                return status;
        }
        return Status{};
    });
}

int ZP5_copyContents(ZP5_Item* source, ZP5_Item* destination)
{
    return callCode(onItems(source, destination, destination),
                    [&] { return copyContents(*source, *destination); });
}

ZP5_Item* ZP5_copyItem(ZP5_Item* source, ZP5_Item* destinationParent)
{
    const Entry entry = onItems(source, destinationParent, destinationParent);
    return call<ZP5_Item*>(entry, nullptr, [&](ZP5_Item*& result) {
        if (!source->parent)
            return fail(ZP5_E_INVALID_ARGUMENT, "the root cannot be copied as a child");
        return copyItem(*source, *destinationParent, &result);
    });
}

ZP5_Session* ZP5_getItemSession(ZP5_Item* item)
{
    return item ? item->session : nullptr;
}

// ---- search ----

ZP5_Item* ZP5_findShallow(ZP5_Item* item, uint16_t tid, uint16_t vid, const void* value,
                          uint64_t size)
{
    return call<ZP5_Item*>(onItem(item), nullptr, [&](ZP5_Item*& result) {
        if (vid && size && !value)
            return fail(ZP5_E_INVALID_ARGUMENT, "no value to find");
        return findChild(*item, tid, vid, result, [&](const ZP5_Value& v, bool& equal) {
            return valueEquals(v, value, size, equal);
        });
    });
}

ZP5_Item* ZP5_findShallowUtf16(ZP5_Item* item, uint16_t tid, uint16_t vid, const char16_t* text)
{
    return call<ZP5_Item*>(onItem(item), nullptr, [&](ZP5_Item*& result) {
        if (!text)
            return fail(ZP5_E_INVALID_ARGUMENT, "no text to find");
        std::u16string_view wanted(text);
        std::vector<std::uint8_t> stored = utf16Bytes(wanted);
        return findChild(*item, tid, vid, result, [&](const ZP5_Value& v, bool& equal) {
            if (v.kind == TextKind::Utf16 && v.size == stored.size())
                return valueEquals(v, stored.data(), stored.size(), equal);
            std::u16string have;
            Status s = textAsUtf16(v, have);
            equal = s.ok() && have == wanted;
            return s;
        });
    });
}

ZP5_Item* ZP5_findShallowUtf8(ZP5_Item* item, uint16_t tid, uint16_t vid, const char* text)
{
    return call<ZP5_Item*>(onItem(item), nullptr, [&](ZP5_Item*& result) {
        if (!text)
            return fail(ZP5_E_INVALID_ARGUMENT, "no text to find");
        std::string_view wanted(text);
        return findChild(*item, tid, vid, result, [&](const ZP5_Value& v, bool& equal) {
            std::string have;
            Status s = textAsUtf8(v, have);
            equal = s.ok() && have == wanted;
            return s;
        });
    });
}

// ---- values ----

uint64_t ZP5_getValue(ZP5_Item* item, uint16_t vid, void* buffer, uint64_t size)
{
    return call<std::uint64_t>(onItem(item), 0, [&](std::uint64_t& result) {
        const ZP5_Value* value = findValue(*item, vid);
        if (!value)
            return noValue(vid);
        std::uint64_t n = std::min(size, value->size);
        if (n && !buffer)
            return fail(ZP5_E_INVALID_ARGUMENT, "no buffer");
        result = value->size; // the caller compares it with the size it asked for
        return readBytes(*value, 0, buffer, n);
    });
}

int ZP5_setValue(ZP5_Item* item, uint16_t vid, const void* data, uint64_t size)
{
    return callCode(onItem(item), [&] {
        if (vid == 0 || !data)
            return fail(ZP5_E_INVALID_ARGUMENT, "no value id or no data");
        return size == 0
                   ? setBytes(*item, vid, data, std::strlen(static_cast<const char*>(data)) + 1,
                              TextKind::Narrow)
                   : setBytes(*item, vid, data, size, TextKind::Bytes);
    });
}

uint64_t ZP5_getValueSize(ZP5_Item* item, uint16_t vid)
{
    return call<std::uint64_t>(onItem(item), 0, [&](std::uint64_t& result) {
        const ZP5_Value* value = findValue(*item, vid);
        if (!value)
            return noValue(vid);
        result = value->size;
        return Status{};
    });
}

ZP5_Value* ZP5_valueHandle(ZP5_Item* item, uint16_t vid)
{
    return call<ZP5_Value*>(onItem(item), nullptr, [&](ZP5_Value*& result) {
        result = findValue(*item, vid);
        return result ? Status{} : noValue(vid);
    });
}

const void* ZP5_getValuePtr(ZP5_Item* item, uint16_t vid)
{
    return call<const void*>(onItem(item), nullptr, [&](const void*& result) {
        ZP5_Value* value = findValue(*item, vid);
        if (!value)
            return noValue(vid);
        const Status status = materialize(*value);
        result = value->memory();
        return status;
    });
}

size_t ZP5_getUtf16(ZP5_Item* item, uint16_t vid, char16_t* buffer, size_t capacity)
{
    return call<std::size_t>(onItem(item), 0, [&](std::size_t& result) {
        const ZP5_Value* value = findValue(*item, vid);
        if (!value)
            return noValue(vid);
        std::u16string text;
        const Status status = textAsUtf16(*value, text);
        result = deliverText(text, buffer, capacity);
        return status;
    });
}

size_t ZP5_getUtf8(ZP5_Item* item, uint16_t vid, char* buffer, size_t capacity)
{
    return call<std::size_t>(onItem(item), 0, [&](std::size_t& result) {
        const ZP5_Value* value = findValue(*item, vid);
        if (!value)
            return noValue(vid);
        std::string text;
        const Status status = textAsUtf8(*value, text);
        result = deliverText(text, buffer, capacity);
        return status;
    });
}

int ZP5_setUtf16(ZP5_Item* item, uint16_t vid, const char16_t* text)
{
    return callCode(onItem(item), [&] {
        if (vid == 0 || !text)
            return fail(ZP5_E_INVALID_ARGUMENT, "no value id or no text");
        std::vector<std::uint8_t> bytes = utf16Bytes(text);
        return setBytes(*item, vid, bytes.data(), bytes.size(), TextKind::Utf16);
    });
}

int ZP5_setUtf8(ZP5_Item* item, uint16_t vid, const char* text)
{
    return callCode(onItem(item), [&] {
        if (vid == 0 || !text)
            return fail(ZP5_E_INVALID_ARGUMENT, "no value id or no text");
        return setBytes(*item, vid, text, std::strlen(text) + 1, TextKind::Narrow);
    });
}

int ZP5_deleteValue(ZP5_Item* item, uint16_t vid)
{
    return callCode(onItem(item), [&] {
        removeValue(*item, vid);
        return Status{};
    });
}

int ZP5_copyValue(ZP5_Item* source, uint16_t vid, ZP5_Item* destination)
{
    return callCode(onItems(source, destination, destination), [&] {
        const ZP5_Value* value = findValue(*source, vid);
        return value ? copyValueInto(*value, *destination) : noValue(vid);
    });
}

uint32_t ZP5_getValueList(ZP5_Item* item, uint16_t* buffer, uint32_t capacity)
{
    return call<std::uint32_t>(onItem(item), 0, [&](std::uint32_t& result) {
        result = static_cast<std::uint32_t>(item->values.size());
        for (std::uint32_t i = 0; buffer && i < std::min(result, capacity); ++i)
            buffer[i] = item->values[i]->vid;
        return Status{};
    });
}

int ZP5_areValuesEqual(ZP5_Item* first, ZP5_Item* second)
{
    return call<int>(onItems(first, second, first), 0, [&](int& result) {
        result = 0;
        if (first->values.size() != second->values.size())
            return Status{};
        for (std::size_t i = 0; i < first->values.size(); ++i) {
            const ZP5_Value& a = *first->values[i];
            const ZP5_Value& b = *second->values[i];
            bool equal = false;
            if (a.vid != b.vid)
                return Status{};
            const Status status = valuesEqual(a, b, equal);
            if (!status.ok() || !equal)
                return status;
        }
        result = 1;
        return Status{};
    });
}

ZP5_Value* ZP5_allocData(ZP5_Item* item, uint16_t vid, uint64_t size)
{
    return call<ZP5_Value*>(onItem(item), nullptr, [&](ZP5_Value*& result) {
        if (vid == 0)
            return fail(ZP5_E_INVALID_ARGUMENT, "no value id");
        return allocData(*item, vid, size, &result);
    });
}

int ZP5_writeValue(ZP5_Session* session, ZP5_Value* value, uint64_t offset, const void* data,
                   uint64_t size)
{
    return callCode(onValue(session, value), [&] {
        if (size && !data)
            return fail(ZP5_E_INVALID_ARGUMENT, "no data");
        return writeBytes(*value, offset, data, size);
    });
}

uint64_t ZP5_readValue(ZP5_Session* session, ZP5_Value* value, uint64_t offset, void* buffer,
                       uint64_t length)
{
    return call<std::uint64_t>(onValue(session, value), 0, [&](std::uint64_t& result) {
        if (offset > value->size)
            return fail(ZP5_E_RANGE, "read beyond the end of a value");
        std::uint64_t n = std::min(length, value->size - offset);
        if (n && !buffer)
            return fail(ZP5_E_INVALID_ARGUMENT, "no buffer");
        result = n;
        return readBytes(*value, offset, buffer, n);
    });
}

int ZP5_insertData(ZP5_Item* item, const ZP5_DataSource* source, uint64_t offset, uint64_t length)
{
    return callCode(onItem(item), [&] {
        if (!source)
            return fail(ZP5_E_INVALID_ARGUMENT, "no data block");
        return insertData(*item, *source, offset, length);
    });
}

// ---- bookmarks and references ----

int32_t ZP5_createBookmark(ZP5_Item* item)
{
    return call<std::int32_t>(onItem(item), -1, [&](std::int32_t& result) {
        ZP5_Session& session = *item->session;
        if (!session.freeBookmarks.empty()) {
            result = session.freeBookmarks.back();
            session.freeBookmarks.pop_back();
            session.bookmarks[static_cast<std::size_t>(result)] = item;
        } else {
            if (session.bookmarks.size() >= INT32_MAX)
                return fail(ZP5_E_LIMIT, "too many bookmarks");
            result = static_cast<std::int32_t>(session.bookmarks.size());
            session.bookmarks.push_back(item);
        }
        return Status{};
    });
}

ZP5_Item* ZP5_getBookmark(ZP5_Session* session, int32_t id)
{
    return call<ZP5_Item*>(onSession(session), nullptr, [&](ZP5_Item*& result) {
        if (id < 0 || static_cast<std::size_t>(id) >= session->bookmarks.size() ||
            !session->bookmarks[static_cast<std::size_t>(id)])
            return fail(ZP5_E_NOT_FOUND, "no bookmark " + std::to_string(id));
        ZP5_Item* item = session->bookmarks[static_cast<std::size_t>(id)];
        if (item->detached)
            return fail(ZP5_E_NOT_FOUND, "the bookmarked item was deleted");
        result = item;
        return Status{};
    });
}

int ZP5_removeBookmark(ZP5_Session* session, int32_t id)
{
    return callCode(onSession(session), [&] {
        if (id < 0 || static_cast<std::size_t>(id) >= session->bookmarks.size() ||
            !session->bookmarks[static_cast<std::size_t>(id)])
            return fail(ZP5_E_NOT_FOUND, "no bookmark " + std::to_string(id));
        session->bookmarks[static_cast<std::size_t>(id)] = nullptr;
        session->freeBookmarks.push_back(id);
        return Status{};
    });
}

int ZP5_createReference(ZP5_Item* from, uint16_t referenceId, uint16_t keyVid, ZP5_Item* target)
{
    return callCode(onItems(from, target, from), [&] {
        if (from->session != target->session)
            return fail(ZP5_E_INVALID_ARGUMENT, "a reference stays within one session");
        Reference reference;
        reference.id = referenceId;
        reference.keyVid = keyVid;
        reference.targetTid = target->parent ? target->tid : 0;
        reference.target = target;
        refreshKey(reference);
        putReference(*from, std::move(reference));
        return Status{};
    });
}

ZP5_Item* ZP5_getReference(ZP5_Item* from, uint16_t referenceId)
{
    return call<ZP5_Item*>(onItem(from), nullptr, [&](ZP5_Item*& result) {
        Reference* reference = findReference(*from, referenceId);
        result = reference ? resolveReference(*from, *reference) : nullptr;
        return result ? Status{}
                      : fail(ZP5_E_NOT_FOUND, "no reference " + std::to_string(referenceId));
    });
}

uint16_t ZP5_getReferenceVid(ZP5_Item* from, uint16_t referenceId)
{
    return call<std::uint16_t>(onItem(from), 0, [&](std::uint16_t& result) {
        Reference* reference = findReference(*from, referenceId);
        if (!reference)
            return fail(ZP5_E_NOT_FOUND, "no reference " + std::to_string(referenceId));
        result = reference->keyVid;
        return Status{};
    });
}

int ZP5_deleteReference(ZP5_Item* from, uint16_t referenceId)
{
    return callCode(onItem(from), [&] {
        if (!removeReference(*from, referenceId))
            return fail(ZP5_E_NOT_FOUND, "no reference " + std::to_string(referenceId));
        return Status{};
    });
}

} // extern "C"

} // namespace zephrin5
