#include "core/foundation/xml/XmlEventReader.h"

#include "core/foundation/base/String.h"
#include "core/foundation/parsers/ParseSource.h"
#include "core/foundation/xml/XmlCharRefs.h"
#include "core/foundation/xml/XmlScanner.h"

#include <string>
#include <vector>

namespace korr::xml {

namespace {

bool isEventNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool isEventNameChar(char c)
{
    return isEventNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The code of a reference body (between '&' and ';'), or -1.
long referenceBodyCode(std::string_view body)
{
    if (!body.empty() && body[0] == '#') {
        const long code = numericReferenceCode(body);
        if (code <= 0 || (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        return code;
    }
    static constexpr std::pair<std::string_view, long> kPredefined[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& [name, code] : kPredefined)
        if (body == name)
            return code;
    return -1;
}

class EventScanHandler
{
public:
    static constexpr bool kCheckReferences = true;
    static constexpr std::size_t kMaxNameLength = 1024;
    static bool isNameStart(char c) { return isEventNameStart(c); }
    static bool isNameChar(char c) { return isEventNameChar(c); }

    EventScanHandler(XmlEventHandler& target, const char* begin) : target_(target), begin_(begin) {}

    bool checkReference(const char* amp, const char* semicolon) const
    {
        return referenceBodyCode(std::string_view(amp + 1, std::size_t(semicolon - amp - 1))) >= 0;
    }

    void startElement(const char* name, const char* nameEnd)
    {
        name_.assign(name, nameEnd);
        attributeCount_ = 0;
        nameAt_ = name;
    }

    void attribute(const char* name, const char* nameEnd, const char* value, const char* valueEnd,
                   unsigned flags, bool)
    {
        Slot& slot = slot_();
        slot.name.assign(name, nameEnd);
        slot.value.clear();
        if (flags & kTextAmpersand)
            decode(value, valueEnd, slot.value);
        else
            slot.value.assign(value, valueEnd);
    }

    void attributeWithoutValue(const char* name, const char* nameEnd)
    {
        Slot& slot = slot_();
        slot.name.assign(name, nameEnd);
        slot.value.clear();
    }

    void closeStartTag(bool emptyElement)
    {
        views_.clear();
        for (std::size_t i = 0; i < attributeCount_; ++i)
            views_.push_back({slots_[i].name, slots_[i].value});
        target_.startElement(name_, views_);
        if (emptyElement)
            target_.endElement(name_);
        else
            open_.push_back(name_);
    }

    void endTag(const char* name, const char* nameEnd)
    {
        const std::string_view endName(name, std::size_t(nameEnd - name));
        if (open_.empty() || open_.back() != endName) {
            failAt_ = name;
            failMessage_ =
                open_.empty() ? "Too many end tags (%0)" : "End tag does not match start tag (%0)";
            failName_.assign(endName);
            throw Mismatch{};
        }
        open_.pop_back();
        target_.endElement(endName);
    }

    void text(const char* begin, const char* end, unsigned flags)
    {
        if (flags & kTextAmpersand) {
            text_.clear();
            decode(begin, end, text_);
            target_.characterData(text_);
        } else {
            target_.characterData(std::string_view(begin, std::size_t(end - begin)));
        }
    }

    void comment(const char*, const char*) {}
    void cdata(const char* begin, const char* end)
    {
        target_.characterData(std::string_view(begin, std::size_t(end - begin)));
    }
    void instruction(const char*, const char*) {}
    void instructionAttribute(const char*, const char*, const char*, const char*) {}

    struct Mismatch
    {};
    const char* failAt_ = nullptr;
    const char* failMessage_ = nullptr;
    std::string failName_;

private:
    struct Slot
    {
        std::string name;
        std::string value;
    };

    Slot& slot_()
    {
        if (attributeCount_ == slots_.size())
            slots_.emplace_back();
        return slots_[attributeCount_++];
    }

    // The scanner has checked every reference already.
    static void decode(const char* p, const char* end, std::string& out)
    {
        while (p < end) {
            if (*p != '&') {
                out += *p++;
                continue;
            }
            const char* semicolon = findReferenceEnd(p + 1, end);
            const long code =
                semicolon
                    ? referenceBodyCode(std::string_view(p + 1, std::size_t(semicolon - p - 1)))
                    : -1;
            if (code < 0) {
                out += *p++;
                continue;
            }
            parsers::appendUtf8(out, static_cast<char32_t>(code));
            p = semicolon + 1;
        }
    }

    XmlEventHandler& target_;
    const char* begin_;
    const char* nameAt_ = nullptr;
    std::string name_;
    std::vector<Slot> slots_;
    std::size_t attributeCount_ = 0;
    std::vector<XmlEventAttribute> views_;
    std::vector<std::string> open_;
    std::string text_;
};

} // namespace

XmlParseResult readXmlEvents(std::string_view utf8, XmlEventHandler& handler)
{
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    // A UTF-8 byte-order mark is not part of the text.
    if (utf8.size() >= 3 && utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
        begin += 3;
    EventScanHandler events(handler, begin);
    Scanner<char, EventScanHandler> scanner(begin, end, events);
    XmlParseResult result;
    bool ok = false;
    try {
        ok = scanner.run();
    } catch (const EventScanHandler::Mismatch&) {
        result.ok = false;
        result.message = String(translate(events.failMessage_)).arg(events.failName_);
        lineAndColumn<char>(begin, events.failAt_, result.line, result.column);
        return result;
    }
    if (ok)
        return result;
    result.ok = false;
    lineAndColumn<char>(begin, scanner.errorAt(), result.line, result.column);
    switch (scanner.error()) {
    case ScanError::TooDeep:
        result.message = translate("Elements nested too deeply");
        break;
    case ScanError::NameTooLong:
        result.message = translate("Name too long");
        break;
    case ScanError::BadReference:
        result.message = translate("Unknown character reference");
        break;
    default:
        result.message = translate("Parse Failure");
        break;
    }
    return result;
}

} // namespace korr::xml
