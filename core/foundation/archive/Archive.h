#pragma once
// korr::Archive: the one interface through which persistent classes save and
// load themselves. A class writes one serialize(korr::Archive&) routine that
// runs in both directions; the transfer operations below read into a member
// when the archive is loading and write it when it is saving.
//
// An archive carries values, not type information: the reader must run the
// same sequence of steps as the writer. The base class is a complete binary
// archive over standard narrow streams (names of elements and attributes leave
// no trace there, only the order counts); the XML archives (ArchiveXml.h,
// ArchiveXmlDoc.h) map elements, attributes and texts onto XML.
//
//   void Point::serialize(korr::Archive& ar)
//   {
//       korr::transferAttribute(ar, L"x", x);
//       korr::transferElement(ar, L"label", label);
//   }
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/values/Variant.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace korr {

class TStream;
class ArchiveMemento;

// The mode word given to every archive.
enum ArchiveMode : std::int32_t
{
    ArchiveRead = 0x01,            // loading
    ArchiveWrite = 0x02,           // saving
    ArchiveText = 0x04,            // values travel as text
    ArchiveNoByteOrderMark = 0x08, // writeByteOrderMark writes nothing
    ArchiveTypedText = 0x10,       // text archives whose typed operations format values
};

// Wraps one object pointer for the pointer tracking of an archive.
class ArchiveTrackedType : public RCObject
{
public:
    explicit ArchiveTrackedType(void* object = nullptr) : object_(object) {}

    void* object() const { return object_; }
    void setObject(void* object) { object_ = object; }

    // A new wrapper of the same type holding the same object.
    virtual RCPtr<ArchiveTrackedType> clone() const = 0;
    // `tracked` as a wrapper of this one's type; raises
    // korr::ArchiveExceptionIncompatiblePtr with the id when it is another type.
    virtual ArchiveTrackedType* cast(ArchiveTrackedType* tracked, std::int32_t id) const = 0;

protected:
    ArchiveTrackedType(const ArchiveTrackedType& other) : RCObject(other), object_(other.object_) {}

private:
    void* object_;
};

template <class T>
class TArchiveTrackedType final : public ArchiveTrackedType
{
public:
    explicit TArchiveTrackedType(T* object = nullptr) : ArchiveTrackedType(object) {}

    T* get() const { return static_cast<T*>(object()); }
    void set(T* object) { setObject(object); }

    RCPtr<ArchiveTrackedType> clone() const override
    {
        return RCPtr<ArchiveTrackedType>(new TArchiveTrackedType(get()));
    }
    ArchiveTrackedType* cast(ArchiveTrackedType* tracked, std::int32_t id) const override
    {
        auto* typed = dynamic_cast<TArchiveTrackedType*>(tracked);
        if (!typed)
            throw ArchiveExceptionIncompatiblePtr(id);
        return typed;
    }
};

class Archive
{
public:
    using ReportSignal = Signal<const String&>;

    // A binary or text archive over a stream it does not own: loading when
    // mode has ArchiveRead, saving when it has ArchiveWrite.
    Archive(std::istream& input, std::int32_t mode);
    Archive(std::ostream& output, std::int32_t mode);
    // Without streams: the constructor of the subclasses.
    explicit Archive(std::int32_t mode);
    // Takes the mode, the direction, the code page, the report signal (shared),
    // the file name, the string form, the tracked objects (the wrappers
    // shared), the last id and the version; the streams only when `other` owns
    // none. The context stack starts empty.
    Archive(const Archive& other);
    Archive& operator=(const Archive&) = delete;
    virtual ~Archive();

    // ---- raw data and texts -------------------------------------------------
    // Exactly `count` bytes; korr::ArchiveReadFailException when the stream
    // fails or ends first.
    virtual void readBytes(void* buffer, std::size_t count);
    // korr::ArchiveWriteFailException when the stream fails.
    virtual void writeBytes(const void* buffer, std::size_t count);
    // Binary form: a uint32 count, a wide flag byte, then count UTF-16LE units
    // or count single bytes (Windows-1252).
    virtual void readText(String& text);
    virtual void writeText(const String& text);
    virtual void readWideString(std::wstring& text);
    virtual void writeWideString(const std::wstring& text);
    virtual void readUtf8(std::string& text);
    virtual void writeUtf8(const std::string& text);
    virtual void writeComment(const String& text);

    // ---- typed values ---------------------------------------------------------
    // Binary archives: the value's little-endian bytes. Text archives: the
    // value's text through writeText, read back through readText. `long`
    // stands for the 32-bit long of the stored formats here (4 bytes); the
    // transfer operations send the 64-bit long of this platform as int64.
    virtual void writeBool(bool value);
    virtual void writeChar(char value);
    virtual void writeInt8(std::int8_t value);
    virtual void writeUInt8(std::uint8_t value);
    virtual void writeInt16(std::int16_t value);
    virtual void writeUInt16(std::uint16_t value);
    virtual void writeInt32(std::int32_t value);
    virtual void writeUInt32(std::uint32_t value);
    virtual void writeInt64(std::int64_t value);
    virtual void writeUInt64(std::uint64_t value);
    virtual void writeLong(long value);
    virtual void writeULong(unsigned long value);
    virtual void writeFloat(float value);
    virtual void writeDouble(double value);
    virtual void writeLongDouble(long double value);
    virtual void readBool(bool& value);
    virtual void readChar(char& value);
    virtual void readInt8(std::int8_t& value);
    virtual void readUInt8(std::uint8_t& value);
    virtual void readInt16(std::int16_t& value);
    virtual void readUInt16(std::uint16_t& value);
    virtual void readInt32(std::int32_t& value);
    virtual void readUInt32(std::uint32_t& value);
    virtual void readInt64(std::int64_t& value);
    virtual void readUInt64(std::uint64_t& value);
    virtual void readLong(long& value);
    virtual void readULong(unsigned long& value);
    virtual void readFloat(float& value);
    virtual void readDouble(double& value);
    virtual void readLongDouble(long double& value);

    // ---- structure (the binary archive has none) ------------------------------
    // Names are NUL-terminated; a null name counts as empty.
    virtual bool isText() const;
    virtual bool beginElement(const wchar_t* name);
    virtual void endElement();
    virtual bool hasElement(const wchar_t* name);
    virtual bool beginCData();
    virtual void endCData();
    virtual bool beginAttribute(const wchar_t* name);
    virtual bool inAttribute() const;
    virtual void endAttribute();
    virtual bool hasAttribute(const wchar_t* name);
    // Emits reportSignal.
    virtual void report(const String& text);
    // An archive that can be kept and read later from this position; null
    // when the archive gives none.
    virtual RCPtr<ArchiveMemento> createMemento();
    virtual bool beginFirstChild();
    virtual bool beginNextChild();
    virtual String elementName();
    virtual void setVersion(std::int32_t version);

    // ---- byte-order marks -------------------------------------------------------
    // The code page of the mark at the start of the stream (28591 when there
    // is none); the stream is left just after the mark. The longest mark
    // wins. korr::ArchiveException when the stream is not at its start.
    static std::int32_t readByteOrderMark(std::istream& stream);
    static std::int32_t readByteOrderMark(TStream& stream);
    // Reads the mark of `input` into codePage.
    void readByteOrderMark();
    // Writes the mark of codePage at the start of `output`; nothing with
    // ArchiveNoByteOrderMark or code page 28591.
    void writeByteOrderMark();

    // ---- state -----------------------------------------------------------------
    std::int32_t mode() const { return mode_; }
    bool loading() const { return loading_; }
    bool binary() const { return binary_; }
    bool typedText() const { return (mode_ & ArchiveTypedText) != 0; }
    std::int32_t codePage() const { return codePage_; }
    void setCodePage(std::int32_t codePage) { codePage_ = codePage; }
    // How the binary form writes strings: UTF-16 units (the default) or bytes.
    bool wideText() const { return wideText_; }
    void setWideText(bool wide) { wideText_ = wide; }
    std::int32_t version() const { return version_; }
    const String& fileName() const { return fileName_; }
    ReportSignal& reportSignal() { return *reportSignal_; }

    // korr::ArchiveException when the archive has no such stream.
    std::istream& input() const;
    std::ostream& output() const;
    bool hasInput() const { return input_ != nullptr; }
    bool hasOutput() const { return output_ != nullptr; }

    // A text the transfer operations reuse for conversions.
    String& scratch() { return scratch_; }

    // ---- context stack ------------------------------------------------------------
    void pushContext(Variant value) { context_.push_back(std::move(value)); }
    void popContext();
    const std::vector<Variant>& context() const { return context_; }

    // ---- pointer tracking (see transferObject and transferPointer) -------------------
    // The id of an object: 0 for null, else the one assigned when it was
    // first met (assigning the next one now).
    std::int32_t trackedId(const ArchiveTrackedType& wrapper);
    // Registers a loaded object under `id`; ArchiveExceptionDuplicatePtr when
    // the id is taken.
    void registerTracked(const ArchiveTrackedType& wrapper, std::int32_t id);
    // The wrapper registered under `id`, or null.
    ArchiveTrackedType* findTracked(std::int32_t id) const;
    std::int32_t lastId() const { return lastId_; }

    // The most items a sequence read from here can hold: for a binary archive
    // the bytes its input can still deliver (at least 4096, for items that
    // take no bytes), for a text archive what its parsed text can hold.
    std::uint64_t itemLimit() const;

protected:
    // Subclasses that open their own streams.
    void setInput(std::istream* input) { input_ = input; }
    void setOutput(std::ostream* output) { output_ = output; }
    void setOwnedStream(std::unique_ptr<std::ios> stream);
    void releaseOwnedStream();
    void setFileName(const String& fileName) { fileName_ = fileName; }
    std::ios* ownedStream() const { return ownedStream_.get(); }
    // The bytes the input can still deliver, or -1 when it cannot tell.
    std::int64_t inputRemaining() const;
    void setItemLimit(std::uint64_t limit) { itemLimit_ = limit; }

private:
    std::int32_t mode_;
    bool loading_;
    bool binary_;
    std::int32_t codePage_ = 28591;
    std::ostream* output_ = nullptr;
    std::istream* input_ = nullptr;
    String scratch_;
    std::shared_ptr<ReportSignal> reportSignal_;
    String fileName_;
    std::unique_ptr<std::ios> ownedStream_;
    bool wideText_ = true;
    std::map<const void*, std::int32_t> ids_;
    std::map<std::int32_t, RCPtr<ArchiveTrackedType>> objects_;
    std::int32_t lastId_ = 0;
    std::vector<Variant> context_;
    std::int32_t version_ = 1;
    std::uint64_t itemLimit_ = UINT64_MAX;
};

// An archive that can be kept after the archive it came from is gone, read
// later from where it was taken, or replayed into another archive.
class ArchiveMemento : public Archive, public RCObject
{
public:
    explicit ArchiveMemento(std::int32_t mode) : Archive(mode) {}
    ArchiveMemento(const Archive& source) : Archive(source) {}
    ArchiveMemento(const ArchiveMemento& other) : Archive(other), RCObject() {}

    // Replays the kept content into `target` through its operations.
    virtual void copyTo(Archive& target) = 0;
    // A new memento positioned like this one.
    virtual RCPtr<ArchiveMemento> clone() = 0;
    virtual String toString();
};

// ---------------------------------------------------------------------------
// Transfer operations
// ---------------------------------------------------------------------------

namespace archive_detail {

template <class T>
struct Scalar
{
    static constexpr bool known = false;
};

#define KORR_ARCHIVE_SCALAR(Type, Name, Arg)                                                       \
    template <>                                                                                    \
    struct Scalar<Type>                                                                            \
    {                                                                                              \
        static constexpr bool known = true;                                                        \
        static void read(Archive& a, Type& v)                                                      \
        {                                                                                          \
            Arg t = static_cast<Arg>(v);                                                           \
            a.read##Name(t);                                                                       \
            v = static_cast<Type>(t);                                                              \
        }                                                                                          \
        static void write(Archive& a, Type v) { a.write##Name(static_cast<Arg>(v)); }              \
        static void readBase(Archive& a, Type& v)                                                  \
        {                                                                                          \
            Arg t = static_cast<Arg>(v);                                                           \
            a.Archive::read##Name(t);                                                              \
            v = static_cast<Type>(t);                                                              \
        }                                                                                          \
        static void writeBase(Archive& a, Type v) { a.Archive::write##Name(static_cast<Arg>(v)); } \
    }

KORR_ARCHIVE_SCALAR(bool, Bool, bool);
KORR_ARCHIVE_SCALAR(char, Char, char);
KORR_ARCHIVE_SCALAR(signed char, Int8, std::int8_t);
KORR_ARCHIVE_SCALAR(unsigned char, UInt8, std::uint8_t);
KORR_ARCHIVE_SCALAR(short, Int16, std::int16_t);
KORR_ARCHIVE_SCALAR(unsigned short, UInt16, std::uint16_t);
KORR_ARCHIVE_SCALAR(int, Int32, std::int32_t);
KORR_ARCHIVE_SCALAR(unsigned int, UInt32, std::uint32_t);
KORR_ARCHIVE_SCALAR(long, Int64, std::int64_t);
KORR_ARCHIVE_SCALAR(unsigned long, UInt64, std::uint64_t);
KORR_ARCHIVE_SCALAR(long long, Int64, std::int64_t);
KORR_ARCHIVE_SCALAR(unsigned long long, UInt64, std::uint64_t);
KORR_ARCHIVE_SCALAR(float, Float, float);
KORR_ARCHIVE_SCALAR(double, Double, double);
KORR_ARCHIVE_SCALAR(long double, LongDouble, long double);
#undef KORR_ARCHIVE_SCALAR

template <class T>
concept Serializable = requires(T& value, Archive& archive)
{
    value.serialize(archive);
};

template <class T>
struct IsVector : std::false_type
{};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type
{};

} // namespace archive_detail

// A scalar, a String, a std::wstring or a UTF-8 std::string, in the direction
// of the archive.
template <class T>
requires archive_detail::Scalar<T>::known void transfer(Archive& archive, T& value)
{
    using S = archive_detail::Scalar<T>;
    if (archive.binary() || archive.typedText()) {
        if (archive.loading())
            S::read(archive, value);
        else
            S::write(archive, value);
    } else if (archive.loading()) {
        S::readBase(archive, value);
    } else {
        S::writeBase(archive, value);
    }
}

template <class E>
requires std::is_enum_v<E>
void transfer(Archive& archive, E& value)
{
    auto raw = static_cast<std::underlying_type_t<E>>(value);
    transfer(archive, raw);
    value = static_cast<E>(raw);
}

inline void transfer(Archive& archive, String& value)
{
    if (archive.loading())
        archive.readText(value);
    else
        archive.writeText(value);
}

inline void transfer(Archive& archive, std::wstring& value)
{
    if (archive.loading())
        archive.readWideString(value);
    else
        archive.writeWideString(value);
}

inline void transfer(Archive& archive, std::string& utf8)
{
    if (archive.loading())
        archive.readUtf8(utf8);
    else
        archive.writeUtf8(utf8);
}

inline void transferInt(Archive& archive, std::int32_t& value)
{
    transfer(archive, value);
}
inline void transferUInt(Archive& archive, std::uint32_t& value)
{
    transfer(archive, value);
}

// The content of an element or of a sequence item: an object by its
// serialize, a container by the container rules, anything else by transfer.
template <class T>
void transferContent(Archive& archive, T& value);

// Enters an element for its scope; `entered()` tells whether it exists (on
// loading) or was begun (on saving). A refused element is ended at once.
class ArchiveElement
{
public:
    ArchiveElement(const wchar_t* name, Archive& archive);
    ~ArchiveElement();
    ArchiveElement(const ArchiveElement&) = delete;
    ArchiveElement& operator=(const ArchiveElement&) = delete;

    bool entered() const { return entered_; }
    explicit operator bool() const { return entered_; }

private:
    Archive& archive_;
    bool entered_;
};

// Begins an attribute for code that transfers its value in several steps;
// ends it with the scope.
class ArchiveAttribute
{
public:
    ArchiveAttribute(const wchar_t* name, Archive& archive);
    ~ArchiveAttribute();
    ArchiveAttribute(const ArchiveAttribute&) = delete;
    ArchiveAttribute& operator=(const ArchiveAttribute&) = delete;

    bool present() const { return present_; }
    explicit operator bool() const { return present_; }

private:
    Archive& archive_;
    bool present_;
};

// Visits the repeated child elements of one name:
//   for (korr::ArchiveElementIterator it(L"item", ar); it.next();) ...
class ArchiveElementIterator
{
public:
    ArchiveElementIterator(const wchar_t* name, Archive& archive);
    ~ArchiveElementIterator();
    ArchiveElementIterator(const ArchiveElementIterator&) = delete;
    ArchiveElementIterator& operator=(const ArchiveElementIterator&) = delete;

    // Ends the open element, enters the next one; false when there is none.
    bool next();
    bool isOpen() const { return open_; }
    int count() const { return count_; }

private:
    String name_;
    Archive& archive_;
    bool open_ = false;
    int count_ = 0;
};

// A list kept as one named element per item: loading appends an item for each
// element found and transfers it with transferOne(archive, item); saving writes
// one element per item. Loading does not clear the list first.
template <class T, class Transfer>
void transferElementList(Archive& archive, const wchar_t* name, std::vector<T>& items,
                         Transfer transferOne)
{
    if (archive.loading()) {
        for (ArchiveElementIterator it(name, archive); it.next();) {
            items.emplace_back();
            transferOne(archive, items.back());
        }
        return;
    }
    for (T& item : items) {
        ArchiveElement element(name, archive);
        if (element)
            transferOne(archive, item);
    }
}

// A named attribute holding the value; the binary archive neither writes nor
// reads it. Returns whether it was present; a missing one leaves the value.
template <class T>
bool transferAttribute(Archive& archive, const wchar_t* name, T& value)
{
    ArchiveAttribute attribute(name, archive);
    if (attribute)
        transfer(archive, value);
    return attribute.present();
}

// A named element holding the value as its content; the binary archive
// neither writes nor reads it. Returns whether it was entered; a missing one
// leaves the value.
template <class T>
bool transferElement(Archive& archive, const wchar_t* name, T& value)
{
    ArchiveElement element(name, archive);
    if (element)
        transferContent(archive, value);
    return element.entered();
}

// Sequences: binary, a uint32 count and the items; text, a "length"
// attribute (not for an empty sequence) and one "item" element per item.
template <class T, class A>
void transferSequence(Archive& archive, std::vector<T, A>& items)
{
    if (archive.binary()) {
        std::uint32_t count = static_cast<std::uint32_t>(items.size());
        transfer(archive, count);
        if (archive.loading()) {
            if (count > archive.itemLimit())
                throw ArchiveReadFailException();
            // Sized first, so that items keep their addresses while they load
            // (pointer tracking registers them by address).
            items.clear();
            items.resize(count);
        }
        for (auto& item : items)
            transferContent(archive, item);
        return;
    }
    if (archive.loading()) {
        std::uint32_t length = 0;
        transferAttribute(archive, L"length", length);
        items.clear();
        // The length reserves room, so that items keep their addresses while
        // they load; no more is reserved than the input can hold.
        items.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(length, archive.itemLimit())));
        for (ArchiveElementIterator it(L"item", archive); it.next();) {
            items.emplace_back();
            try {
                transferContent(archive, items.back());
            } catch (...) {
                items.pop_back();
                throw;
            }
        }
        return;
    }
    if (!items.empty()) {
        std::uint32_t length = static_cast<std::uint32_t>(items.size());
        transferAttribute(archive, L"length", length);
    }
    for (auto& item : items) {
        ArchiveElement element(L"item", archive);
        if (element)
            transferContent(archive, item);
    }
}

// Maps of texts: text, one "item" element per entry with "key" and "value"
// elements; binary, a uint32 count and the key and value of each entry.
void transferMap(Archive& archive, std::map<String, String>& map);
// Lists of texts: text, one "item" element per entry; binary, a uint32 count
// and the texts.
void transferList(Archive& archive, std::list<String>& list);

template <class T>
void transferContent(Archive& archive, T& value)
{
    if constexpr (archive_detail::Serializable<T>)
        value.serialize(archive);
    else if constexpr (archive_detail::IsVector<T>::value)
        transferSequence(archive, value);
    else if constexpr (std::is_same_v<T, std::map<String, String>>)
        transferMap(archive, value);
    else if constexpr (std::is_same_v<T, std::list<String>>)
        transferList(archive, value);
    else
        transfer(archive, value);
}

// Declares that the object being serialised is the one the wrapper holds,
// under an id (an attribute `name` in text archives, an int32 in binary ones).
// Loading registers the wrapper's object under the id read;
// korr::ArchiveExceptionDuplicatePtr when the id was declared before.
void transferObject(Archive& archive, ArchiveTrackedType& wrapper, const wchar_t* name);

// A pointer to an object declared elsewhere in the same archive; null travels
// as id 0. Loading sets the wrapper's object to the object registered under
// the id read; an id not (yet) registered gives korr::ArchivePointerNotFoundException
// with mustExist, else null. A wrapper of another type gives
// korr::ArchiveExceptionIncompatiblePtr.
void transferPointer(Archive& archive, ArchiveTrackedType& wrapper, const wchar_t* name,
                     bool mustExist);

// Makes a session object reachable from the archive's context stack while
// objects load; pops it at the end when it is still on top.
class ArchiveSessionScope
{
public:
    ArchiveSessionScope(Archive& archive, const void* session);
    ~ArchiveSessionScope();
    ArchiveSessionScope(const ArchiveSessionScope&) = delete;
    ArchiveSessionScope& operator=(const ArchiveSessionScope&) = delete;

    // The innermost session of the archive, or null.
    static void* current(const Archive& archive);

private:
    Archive& archive_;
    const void* session_;
};

} // namespace korr
