#include "core/runtime/help/HelpId.h"

#include "core/foundation/xml/Dom.h"
#include "core/foundation/xml/XmlText.h"
#include "core/foundation/base/StringToNumber.h"
#include "core/foundation/ui/Action.h"

namespace korr {

wxDEFINE_EVENT(KORR_EVT_GET_HELP_ID, GetHelpIdEvent);

GetHelpIdEvent::GetHelpIdEvent() : wxEvent(wxID_ANY, KORR_EVT_GET_HELP_ID) {}

HelpIdTable& helpIdTable()
{
    static HelpIdTable table;
    return table;
}

HelpIdData& defineHelpId(const char* id)
{
    const std::string key = id ? id : "";
    HelpIdData& data = helpIdTable()[key];
    if (data.id.empty())
        data.id = key;
    return data;
}

HelpIdData& findHelpId(const std::string& id)
{
    HelpIdTable& table = helpIdTable();
    auto it = table.find(id);
    if (it == table.end())
        throw HelpIdNotFoundException(String(translate("Help ID not found: %0")).arg(id));
    return it->second;
}

void applyHelpToAction(const HelpIdData& entry, ui::Action& action)
{
    action.setToolTip(entry.tip);
    action.setHelpText(entry.status);
    action.setHelpId(String::fromUtf8(entry.id), entry.id);
}

void applyHelpId(const std::string& id, ui::Action& action)
{
    applyHelpToAction(findHelpId(id), action);
}

namespace {

// The texts of an element's text nodes and of its child elements in document
// order; a "br" element stands for a line feed.
void appendText(const DomElement& element, String& out)
{
    for (const DomNode* node = element.firstChild(); node; node = node->nextSibling()) {
        if (const DomText* text = node->asText()) {
            out += text->text();
        } else if (const DomElement* child = node->asElement()) {
            if (child->name() == "br")
                out += L'\n';
            else
                appendText(*child, out);
        }
    }
}

String elementText(const DomElement& element)
{
    String out;
    appendText(element, out);
    return out;
}

// Read with parseBool: "true", "t", "yes", "y" and a number other than 0 are
// true, "false", "f", "no", "n" and 0 false; any other text raises
// korr::BadStringConversion, before any item is stored.
bool translateFlag(const DomElement& root)
{
    bool found = false;
    const String& text = root.attribute(L"translate", &found);
    if (!found)
        return true;
    return parseBool(text);
}

void merge(HelpIdData& entry, HelpIdData&& record)
{
    for (auto field :
         {&HelpIdData::title, &HelpIdData::tip, &HelpIdData::status, &HelpIdData::help})
        if (!(record.*field).empty())
            entry.*field = std::move(record.*field);
    if (record.context >= 0)
        entry.context = record.context;
}

// Help texts are written with their own mark-up escaped twice ("&amp;lt;p&amp;gt;",
// "&amp;amp;Save&amp;tab;Ctrl-S"): the reader decoded the references once, this
// decodes the references that produced. Line breaks and space runs were
// normalised by the reader before, so a "&amp;tab;" stays a tab.
void decodeAgain(DomElement& element)
{
    for (DomNode* node = element.firstChild(); node; node = node->nextSibling()) {
        if (DomText* text = node->asText())
            text->setText(XmlWriterOptions::decodeReferences(text->text()));
        else if (DomElement* child = node->asElement())
            decodeAgain(*child);
    }
}

HelpIdData readItem(DomElement& item, bool translateTexts)
{
    bool found = false;
    const String& id = item.attribute(L"id", &found);
    if (!found)
        throw Exception(translate("Help system parse error: <item> is missing id attibute"));
    HelpIdData record;
    record.id = XmlWriterOptions::decodeReferences(id).toUtf8();
    for (DomNode* node = item.firstChild(); node; node = node->nextSibling()) {
        DomElement* field = node->asElement();
        if (!field)
            continue;
        const String& name = field->name();
        String HelpIdData::*text = name == "title"    ? &HelpIdData::title
                                   : name == "tip"    ? &HelpIdData::tip
                                   : name == "status" ? &HelpIdData::status
                                   : name == "help"   ? &HelpIdData::help
                                                      : nullptr;
        if (!text && name != "context")
            continue;
        decodeAgain(*field);
        if (translateTexts)
            for (DomNode* child = field->firstChild(); child; child = child->nextSibling())
                if (DomText* t = child->asText())
                    t->setText(translate(t->text()));
        if (text == &HelpIdData::help) {
            // An empty help element gives no help: written back it would be
            // "<help/>", which is not empty and would blank an earlier help.
            if (field->hasChildren())
                record.help = field->toString();
        } else if (text) {
            record.*text = elementText(*field);
        } else {
            // A context that is not a decimal number is left out rather than
            // read as 0, which would replace a valid earlier one.
            bool ok = false;
            const int context = elementText(*field).trimmed().toInt(&ok, 10);
            if (ok)
                record.context = context;
        }
    }
    return record;
}

} // namespace

void loadHelpXml(const void* bytes, std::size_t length)
{
    const char* begin = static_cast<const char*>(bytes);
    const String text = length ? String::fromUtf8(begin, begin + length) : String();
    DomPtr dom(new Dom);
    const XmlParseResult parsed = dom->parse(text);
    if (!parsed.ok)
        throw Exception(String(translate("Failed to parse help xml line %0 col %1"))
                            .arg(static_cast<unsigned>(parsed.line))
                            .arg(static_cast<unsigned>(parsed.column)));
    DomElement* root = dom->rootElement();
    if (!root || root->name() != "resources")
        throw Exception(translate("Failed to parse help xml: resources section not found"));
    const bool translateTexts = translateFlag(*root);

    HelpIdTable& table = helpIdTable();
    bool stored = false;
    try {
        for (DomElementIterator items(root, L"item"); items.next();) {
            HelpIdData record = readItem(*items.current(), translateTexts);
            auto [it, inserted] = table.try_emplace(record.id);
            if (inserted)
                it->second = std::move(record);
            else
                merge(it->second, std::move(record));
            stored = true;
        }
    } catch (...) {
        if (stored)
            helpTextsChanged().emit();
        throw;
    }
    if (stored)
        helpTextsChanged().emit();
}

Signal<>& helpTextsChanged()
{
    static Signal<> signal;
    return signal;
}

} // namespace korr
