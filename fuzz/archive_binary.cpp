// Reads untrusted bytes as a binary archive (the clipboard form): scalars,
// both string forms, sequences, text maps and lists and tracked pointers.
// Bad data must end in an archive exception; what reads must write back and
// read again to the same bytes.
#include "core/foundation/archive/Archive.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

struct Record
{
    std::int32_t id = 0;
    korr::String name;
    std::vector<double> values;

    void serialize(korr::Archive& ar)
    {
        korr::TArchiveTrackedType<Record> self(this);
        korr::transferObject(ar, self, L"ref");
        korr::transfer(ar, id);
        korr::transfer(ar, name);
        korr::transferContent(ar, values);
    }
};

struct Document
{
    std::uint8_t version = 0;
    bool flag = false;
    char letter = 0;
    std::int16_t small = 0;
    std::int64_t big = 0;
    float ratio = 0;
    korr::String title;
    std::wstring wide;
    std::string utf8;
    std::vector<Record> records;
    std::map<korr::String, korr::String> map;
    std::list<korr::String> list;
    Record* favourite = nullptr;
    Record* optional = nullptr;

    void serialize(korr::Archive& ar)
    {
        korr::transfer(ar, version);
        korr::transfer(ar, flag);
        korr::transfer(ar, letter);
        korr::transfer(ar, small);
        korr::transfer(ar, big);
        korr::transfer(ar, ratio);
        korr::transfer(ar, title);
        korr::transfer(ar, wide);
        korr::transfer(ar, utf8);
        korr::transferContent(ar, records);
        korr::transferContent(ar, map);
        korr::transferContent(ar, list);
        korr::TArchiveTrackedType<Record> p1(favourite), p2(optional);
        korr::transferPointer(ar, p1, L"favourite", true);
        korr::transferPointer(ar, p2, L"optional", false);
        favourite = p1.get();
        optional = p2.get();
    }
};

// False when the bytes are not a document.
bool read(const std::string& bytes, Document& doc)
{
    std::istringstream in(bytes);
    korr::Archive ar(in, korr::ArchiveRead | korr::ArchiveNoByteOrderMark);
    try {
        doc.serialize(ar);
    } catch (const korr::ArchiveException&) {
        return false;
    }
    return true;
}

std::string write(Document& doc)
{
    std::ostringstream out;
    korr::Archive ar(out, korr::ArchiveWrite | korr::ArchiveNoByteOrderMark);
    doc.serialize(ar);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The byte-order mark reader on the same bytes.
    {
        std::istringstream in(bytes);
        korr::Archive ar(in, korr::ArchiveRead);
        ar.readByteOrderMark();
    }

    Document doc;
    if (!read(bytes, doc))
        return 0;
    const std::string once = write(doc);
    Document again;
    if (!read(once, again) || write(again) != once)
        std::abort();
    return 0;
}
