#pragma once
/* Stands in for the zephrin5 structured-storage library (the ZP5_ calls): a
 * tree of items with 16-bit type ids and values under 16-bit value ids, kept in
 * the store format described in FORMAT.md beside this header. On Linux it is a
 * static library with a plain C interface; handles are opaque, null is none.
 *
 * Lifetimes:
 * - A session lives while its reference count is above zero (a new session
 *   starts at 0; the first ZP5_addRefCount takes it to 1).
 * - Item and value handles stay usable until their session ends. A deleted item
 *   reports ZP5_isItemDetached and every other call on it fails; a deleted value
 *   handle makes ZP5_readValue and ZP5_writeValue fail.
 * - A pointer from ZP5_getValuePtr stays valid until that value changes or is
 *   deleted, or the session ends.
 *
 * Errors: calls that take a session or an item record their outcome as the
 * session's last error (0 after success). ZP5_lastError(NULL) gives the calling
 * thread's last outcome, for calls made with a null handle.
 *
 * Threads: a session is used by one thread at a time; streams read values of a
 * session from other threads while nothing changes those values. */
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h> /* char16_t */
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZP5_Session ZP5_Session;
typedef struct ZP5_Item ZP5_Item;
typedef struct ZP5_Value ZP5_Value;
typedef struct ZP5_Stream ZP5_Stream;

/* Result codes. */
enum
{
    ZP5_OK = 0,
    ZP5_E_INVALID_ARGUMENT = 1, /* null handle, bad flags, id 0 where one is needed */
    ZP5_E_NOT_FOUND = 2,        /* no such item, value, bookmark or reference */
    ZP5_E_IO = 3,               /* a file could not be opened, read or written */
    ZP5_E_FORMAT = 4,           /* not a store, or a damaged one */
    ZP5_E_VERSION = 5,          /* a store of a newer format version */
    ZP5_E_LIMIT = 6,            /* depth, item count, children or size limit */
    ZP5_E_ACCESS_DENIED = 7,    /* protected store without its access key */
    ZP5_E_BUFFER_TOO_SMALL = 8, /* memory target smaller than ZP5_saveSize */
    ZP5_E_NO_MEMORY = 9,
    ZP5_E_DETACHED = 10, /* the item was deleted */
    ZP5_E_RANGE = 11     /* offset or length outside a value */
};

/* Store file types (ZP5_fileType). */
enum
{
    ZP5_FILE_TYPE_STANDARD = 1,
    ZP5_FILE_TYPE_PROTECTED = 21
};

/* ZP5_IoOptions.flags: exactly one of PATH, FILE and MEMORY names the source or
 * target; STREAMED (open only) leaves large values in the file, read on demand. */
enum
{
    ZP5_IO_PATH = 0x02,
    ZP5_IO_FILE = 0x04,
    ZP5_IO_MEMORY = 0x08,
    ZP5_IO_STREAMED = 0x20
};

/* Option ids of ZP5_IoOptions.options. */
enum
{
    ZP5_OPTION_ACCESS_KEY = 2, /* data: 8-bit key text, value: its length in bytes */
    ZP5_OPTION_PROTECTED = 3   /* save: value non-zero writes a protected store */
};

typedef struct ZP5_Option
{
    uint32_t id;
    uint64_t value;
    const void* data;
} ZP5_Option;

typedef struct ZP5_IoOptions
{
    uint32_t flags;
    const char16_t* path; /* ZP5_IO_PATH: zero-terminated UTF-16 path */
    int fd;               /* ZP5_IO_FILE: an open file, read or written from offset 0 */
    void* buffer;         /* ZP5_IO_MEMORY: the image (open) or room for it (save) */
    uint64_t size;        /* ZP5_IO_MEMORY: bytes in, or capacity of, buffer */
    uint32_t optionCount;
    const ZP5_Option* options;
} ZP5_IoOptions;

/* ZP5_DataSource.kind */
enum
{
    ZP5_DATA_FILE = 2,
    ZP5_DATA_MEMORY = 8
};

typedef struct ZP5_DataSource
{
    uint32_t kind;
    uint64_t size;        /* bytes of the source, from its first byte */
    const void* data;     /* ZP5_DATA_MEMORY */
    const char16_t* path; /* ZP5_DATA_FILE: zero-terminated UTF-16 path */
} ZP5_DataSource;

/* Value ids that ZP5_insertData writes: the block and its length. */
enum
{
    ZP5_VID_DATA = 1063,
    ZP5_VID_DATA_SIZE = 1066
};

/* ZP5_getItem index for the last child of a type id. */
enum
{
    ZP5_INDEX_LAST = 0xFFFF
};

/* ---- sessions ---- */
ZP5_Session* ZP5_newSession(void);         /* empty root, reference count 0 */
int ZP5_addRefCount(ZP5_Session* session); /* the new count */
int ZP5_remRefCount(ZP5_Session* session); /* the new count; 0 ends the session */
/* Replaces the session's tree by the store read from the source; on failure the
 * tree stays as it was. A protected store needs its access key option. */
int ZP5_open(ZP5_Session* session, const ZP5_IoOptions* source);
/* Writes the store: to a path through a new file renamed over the old one. */
int ZP5_save(ZP5_Session* session, const ZP5_IoOptions* target);
uint64_t ZP5_saveSize(ZP5_Session* session); /* bytes of the image ZP5_save writes */
int ZP5_lastError(const ZP5_Session* session);
const char* ZP5_lastErrorString(const ZP5_Session* session); /* UTF-8, never null */
uint16_t ZP5_fileType(const ZP5_Session* session);           /* of the store last opened or saved */
int ZP5_isStreamed(const ZP5_Session* session);
int ZP5_moveToRam(ZP5_Session* session); /* reads everything; lets go of the file */
ZP5_Stream* ZP5_createStream(ZP5_Session* session);
void ZP5_destroyStream(ZP5_Stream* stream);
/* Reads part of a value for another thread; the bytes read (fewer at the end). */
uint64_t ZP5_readStream(ZP5_Stream* stream, ZP5_Value* value, uint64_t offset, void* buffer,
                        uint64_t length);
/* Where large temporary values go; NULL returns to $TMPDIR or /tmp. */
int ZP5_setGlobalTempDir(const char16_t* folder);

/* ---- the tree ---- */
ZP5_Item* ZP5_getRoot(ZP5_Session* session);
/* The child of that tid at index (ZP5_INDEX_LAST: the last one), or NULL. */
ZP5_Item* ZP5_getItem(ZP5_Item* item, uint16_t tid, uint32_t index);
uint32_t ZP5_getItemCount(ZP5_Item* item, uint16_t tid);
ZP5_Item* ZP5_getParent(ZP5_Item* item); /* NULL at the root */
/* The item's tid (0 for the root) and, when index is not NULL, its position
 * among the parent's children of that tid. */
uint16_t ZP5_getTid(ZP5_Item* item, uint32_t* index);
int ZP5_changeTid(ZP5_Item* item, uint16_t tid); /* moves it to the end of the new tid */
/* The number of distinct child tids; fills up to capacity of them, ascending. */
uint32_t ZP5_getTypeList(ZP5_Item* item, uint16_t* buffer, uint32_t capacity);
uint16_t ZP5_getTypeListItem(ZP5_Item* item, uint32_t index);
int ZP5_isItemDetached(ZP5_Item* item);                            /* also 1 for NULL */
int ZP5_appendItems(ZP5_Item* item, uint16_t tid, uint32_t count); /* empty children */
int ZP5_deleteItems(ZP5_Item* item, uint16_t tid);                 /* all children of tid */
int ZP5_deleteItem(ZP5_Item* item);
int ZP5_moveItem(ZP5_Item* item, uint32_t index); /* to that position among its tid */
/* Values replace those of the same vid; children are appended after the
 * destination's own. Any two sessions; the destination may lie in the source. */
int ZP5_copyValues(ZP5_Item* source, ZP5_Item* destination);
int ZP5_copyContents(ZP5_Item* source, ZP5_Item* destination);
ZP5_Item* ZP5_copyItem(ZP5_Item* source, ZP5_Item* destinationParent); /* the new child */
ZP5_Session* ZP5_getItemSession(ZP5_Item* item);

/* ---- search among the direct children of one tid: the first whose value vid
 * equals the bytes or the text (vid 0: the first child), else NULL ---- */
ZP5_Item* ZP5_findShallow(ZP5_Item* item, uint16_t tid, uint16_t vid, const void* value,
                          uint64_t size);
ZP5_Item* ZP5_findShallowUtf16(ZP5_Item* item, uint16_t tid, uint16_t vid, const char16_t* text);
ZP5_Item* ZP5_findShallowUtf8(ZP5_Item* item, uint16_t tid, uint16_t vid, const char* text);

/* ---- values ---- */
/* Copies at most size bytes and returns the value's whole size (0: absent), so
 * a caller accepts a fixed-width value only when the result is its width. */
uint64_t ZP5_getValue(ZP5_Item* item, uint16_t vid, void* buffer, uint64_t size);
/* Size 0 stores data as a NUL-terminated 8-bit text, the NUL included. */
int ZP5_setValue(ZP5_Item* item, uint16_t vid, const void* data, uint64_t size);
uint64_t ZP5_getValueSize(ZP5_Item* item, uint16_t vid);   /* 0: absent */
ZP5_Value* ZP5_valueHandle(ZP5_Item* item, uint16_t vid);  /* NULL: absent */
const void* ZP5_getValuePtr(ZP5_Item* item, uint16_t vid); /* the bytes, in memory */
/* Text getters return the length the text needs with its terminator (0 for an
 * absent or empty value) and write it only when capacity holds all of it. A text
 * written in one encoding reads back in the other. */
size_t ZP5_getUtf16(ZP5_Item* item, uint16_t vid, char16_t* buffer, size_t capacity);
size_t ZP5_getUtf8(ZP5_Item* item, uint16_t vid, char* buffer, size_t capacity);
int ZP5_setUtf16(ZP5_Item* item, uint16_t vid, const char16_t* text);
int ZP5_setUtf8(ZP5_Item* item, uint16_t vid, const char* text);
int ZP5_deleteValue(ZP5_Item* item, uint16_t vid);
int ZP5_copyValue(ZP5_Item* source, uint16_t vid, ZP5_Item* destination);
uint32_t ZP5_getValueList(ZP5_Item* item, uint16_t* buffer, uint32_t capacity); /* vids */
int ZP5_areValuesEqual(ZP5_Item* first, ZP5_Item* second); /* same vids and bytes */
/* A zero-filled value of size bytes to fill with ZP5_writeValue. */
ZP5_Value* ZP5_allocData(ZP5_Item* item, uint16_t vid, uint64_t size);
int ZP5_writeValue(ZP5_Session* session, ZP5_Value* value, uint64_t offset, const void* data,
                   uint64_t size);
uint64_t ZP5_readValue(ZP5_Session* session, ZP5_Value* value, uint64_t offset, void* buffer,
                       uint64_t length); /* the bytes read, fewer at the end */
/* Stores length bytes of the source from offset (0, 0: all of it) as
 * ZP5_VID_DATA, and its length as ZP5_VID_DATA_SIZE. */
int ZP5_insertData(ZP5_Item* item, const ZP5_DataSource* source, uint64_t offset, uint64_t length);

/* ---- bookmarks and references ---- */
int32_t ZP5_createBookmark(ZP5_Item* item);                  /* id >= 0, or -1 */
ZP5_Item* ZP5_getBookmark(ZP5_Session* session, int32_t id); /* NULL once deleted */
int ZP5_removeBookmark(ZP5_Session* session, int32_t id);
/* A link to target within the session. When the target is gone, or the link was
 * copied into another session, it leads to the first item of the target's tid
 * whose value keyVid equals the target's (key 0: no such search). */
int ZP5_createReference(ZP5_Item* from, uint16_t referenceId, uint16_t keyVid, ZP5_Item* target);
ZP5_Item* ZP5_getReference(ZP5_Item* from, uint16_t referenceId);
uint16_t ZP5_getReferenceVid(ZP5_Item* from, uint16_t referenceId);
/* Removes the item's reference of that id; ZP5_E_NOT_FOUND when it holds none. */
int ZP5_deleteReference(ZP5_Item* from, uint16_t referenceId);

#ifdef __cplusplus
}
#endif
