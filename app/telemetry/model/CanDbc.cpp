#include "app/telemetry/model/CanDbc.h"

#include "platform/files/FileSystem.h"

#include <cmath>
#include <ostream>
#include <sstream>

namespace korr {

namespace {

const char* const kCycleTime = "GenMsgCycleTime";

void setEntry(std::vector<DbcAttributeEntry>& entries, const DbcAttributeDefinition& definition,
              DbcAttributeValue value)
{
    for (DbcAttributeEntry& entry : entries)
        if (entry.definition == &definition) {
            entry.value = std::move(value);
            return;
        }
    entries.push_back({&definition, std::move(value)});
}

const DbcAttributeEntry* findEntry(const std::vector<DbcAttributeEntry>& entries,
                                   const std::string& name)
{
    for (const DbcAttributeEntry& entry : entries)
        if (entry.definition && entry.definition->name == name)
            return &entry;
    return nullptr;
}

// A text placed between double quotes: each double quote gets a backslash.
std::string quoted(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------

void DbcSignal::setAttribute(const std::string& name, DbcAttributeDefinition::Kind kind,
                             DbcAttributeValue value)
{
    const DbcAttributeDefinition& definition =
        message_.network().database().attributeDefinition(name, kind);
    setEntry(attributes_, definition, std::move(value));
}

void DbcSignal::setTextAttribute(const std::string& name, const std::string& text)
{
    setAttribute(name, DbcAttributeDefinition::Kind::Text, text);
}

void DbcSignal::setIntAttribute(const std::string& name, std::int64_t value)
{
    setAttribute(name, DbcAttributeDefinition::Kind::Integer, value);
}

std::optional<DbcAttributeValue> DbcSignal::attribute(const std::string& name) const
{
    if (const DbcAttributeEntry* entry = findEntry(attributes_, name))
        return entry->value;
    return std::nullopt;
}

std::int64_t DbcMessage::cycleTime() const
{
    const DbcAttributeEntry* entry = findEntry(attributes_, kCycleTime);
    if (!entry)
        return 0;
    if (const auto* integer = std::get_if<std::int64_t>(&entry->value))
        return *integer;
    if (const auto* real = std::get_if<double>(&entry->value))
        return std::isfinite(*real) ? std::int64_t(std::trunc(*real)) : 0;
    return 0;
}

void DbcMessage::setCycleTime(std::int64_t milliseconds)
{
    const DbcAttributeDefinition& definition =
        network_.database().attributeDefinition(kCycleTime, DbcAttributeDefinition::Kind::Integer);
    setEntry(attributes_, definition, milliseconds);
}

DbcSignal& DbcMessage::addSignal()
{
    signals_.push_back(std::make_unique<DbcSignal>(*this));
    return *signals_.back();
}

DbcMessage& DbcNetwork::addMessage()
{
    messages_.push_back(std::make_unique<DbcMessage>(*this));
    return *messages_.back();
}

DbcNetwork& DbcDatabase::addNetwork()
{
    networks_.push_back(std::make_unique<DbcNetwork>(*this));
    return *networks_.back();
}

const DbcAttributeDefinition& DbcDatabase::attributeDefinition(const std::string& name,
                                                               DbcAttributeDefinition::Kind kind)
{
    if (const DbcAttributeDefinition* found = findAttributeDefinition(name))
        return *found;
    definitions_.push_back(std::make_unique<DbcAttributeDefinition>());
    definitions_.back()->name = name;
    definitions_.back()->kind = kind;
    return *definitions_.back();
}

const DbcAttributeDefinition* DbcDatabase::findAttributeDefinition(const std::string& name) const
{
    for (const auto& definition : definitions_)
        if (definition->name == name)
            return definition.get();
    return nullptr;
}

// ---------------------------------------------------------------------------

bool DbcWriter::write(const DbcDatabase& database, std::ostream& out)
{
    static const char* const kEnd = "\r\n";
    static const char* const kKeywords[] = {"NS_DESC_",     "CM_",
                                            "BA_DEF_",      "BA_",
                                            "VAL_",         "CAT_DEF_",
                                            "CAT_",         "FILTER",
                                            "BA_DEF_DEF_",  "EV_DATA_",
                                            "ENVVAR_DATA_", "SGTYPE_",
                                            "SGTYPE_VAL_",  "BA_DEF_SGTYPE_",
                                            "BA_SGTYPE_",   "SIG_TYPE_REF_",
                                            "VAL_TABLE_",   "SIG_GROUP_",
                                            "SIG_VALTYPE_", "SIGTYPE_VALTYPE_"};

    std::ostringstream body;
    std::ostringstream values;
    std::ostringstream valueTables;
    std::ostringstream valueTypes;
    std::string databaseName;
    bool anyCycleTime = false;

    for (const auto& network : database.networks()) {
        databaseName = network->name();
        body << "BS_:" << kEnd << kEnd << "BU_:";
        if (network->nodeNames().empty())
            body << " Vector__XXX";
        for (const std::string& node : network->nodeNames())
            body << ' ' << node;
        body << kEnd;
        for (const auto& message : network->messages()) {
            body << "BO_ " << message->id() << ' ' << message->name() << ": " << message->size()
                 << ' ' << (message->transmitter().empty() ? "Vector__XXX" : message->transmitter())
                 << kEnd;
            for (const auto& signal : message->signalList()) {
                body << " SG_ " << signal->name << " : " << signal->startBit << '|'
                     << signal->length << '@'
                     << (signal->byteOrder == DbcSignal::ByteOrder::Motorola ? '0' : '1')
                     << (signal->isSigned ? '-' : '+') << " (" << signal->factor << ','
                     << signal->offset << ") [" << signal->minimum << '|' << signal->maximum
                     << "] \"" << quoted(signal->unit) << "\" Vector__XXX" << kEnd;
                if (!signal->valueTable.empty()) {
                    valueTables << "VAL_ " << message->id() << ' ' << signal->name << ' ';
                    for (const auto& [raw, text] : signal->valueTable)
                        valueTables << raw << " \"" << quoted(text) << "\" ";
                    valueTables << ';' << kEnd;
                }
                if (signal->valueType == 1 || signal->valueType == 2)
                    valueTypes << "SIG_VALTYPE_ " << message->id() << ' ' << signal->name << " : "
                               << signal->valueType << ';' << kEnd;
            }
            const std::int64_t cycle = message->cycleTime();
            if (cycle >= 0) {
                anyCycleTime = true;
                values << "BA_ \"GenMsgSendType\" BO_ " << message->id() << " 0;" << kEnd;
                values << "BA_ \"GenMsgCycleTime\" BO_ " << message->id() << ' ' << cycle << ';'
                       << kEnd;
            }
        }
    }

    out << "VERSION \"\"" << kEnd << kEnd << "NS_ :" << kEnd;
    for (const char* keyword : kKeywords)
        out << '\t' << keyword << kEnd;
    out << kEnd << body.str() << kEnd << kEnd;
    out << "BA_DEF_  \"DBName\" STRING ;" << kEnd;
    if (anyCycleTime) {
        out << "BA_DEF_ BO_ \"GenMsgCycleTime\" INT 0 0;" << kEnd;
        out << "BA_DEF_ BO_  \"GenMsgSendType\" ENUM  \"Cyclic\",\"not_used\",\"not_used\","
               "\"not_used\",\"not_used\",\"Cyclic\",\"not_used\",\"IfActive\","
               "\"NoMsgSendType\";"
            << kEnd;
    }
    out << "BA_DEF_DEF_  \"DBName\" \"\";" << kEnd;
    if (anyCycleTime) {
        out << "BA_DEF_DEF_  \"GenMsgSendType\" \"Cyclic\";" << kEnd;
        out << "BA_DEF_DEF_  \"GenMsgCycleTime\" 0;" << kEnd;
    }
    out << "BA_ \"DBName\" \"" << databaseName << "\";" << kEnd;
    out << values.str() << valueTables.str() << valueTypes.str();
    out.flush();
    return bool(out);
}

bool DbcWriter::writeFile(const DbcDatabase& database, const std::string& utf8Path)
{
    std::ostringstream text;
    if (!write(database, text))
        return false;
    const std::string bytes = text.str();
    return platform::writeFileReplacing(utf8Path, bytes.data(), bytes.size());
}

std::string sanitizeDbcName(const String& text)
{
    std::string out;
    for (wchar_t c : text.toStdWString()) {
        const bool kept = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') ||
                          (c >= L'a' && c <= L'z') || c == L'_';
        out += kept ? char(c) : '_';
    }
    return out;
}

} // namespace korr
