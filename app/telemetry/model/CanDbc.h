#pragma once
// A small CAN signal database in memory and its DBC text writer.
//
// korr::DbcDatabase owns its networks (one DBC file section each) and the
// attribute definitions its objects share; a network owns its messages, a
// message its signals. Every text is narrow (UTF-8). A message identifier
// with bit 31 set is an extended (29-bit) identifier, as DBC files write it.
// Attribute values are an integer, a double or a text; the writer emits only
// the messages' "GenMsgCycleTime" (every message gets it, 0 when unset) and
// the database name, never the signals' attributes, which exist for readers
// of the model.
//
// DbcWriter::write emits the file as the DBC format lays it out, every line
// ending in CR LF: the version and new-symbols header, the nodes, each
// message line followed by its signal lines, the attribute definitions,
// defaults and values, the value tables (double quotes in their texts
// escaped with a backslash) and the value types of floating signals. Numbers
// take the stream's default form (doubles with at most 6 significant
// digits). Units are written between double quotes with each double quote
// escaped as the value texts are, so that a unit holding one still makes a
// file DBC readers take.
//
// sanitizeDbcName: the text with every character other than ASCII letters,
// digits and '_' replaced by '_', one for one. Plain values; one thread at a
// time.
#include "core/foundation/base/String.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korr {

class DbcDatabase;
class DbcMessage;
class DbcNetwork;

struct DbcAttributeDefinition
{
    enum class Kind
    {
        Integer,
        Text
    };
    std::string name;
    Kind kind = Kind::Integer;
};

using DbcAttributeValue = std::variant<std::int64_t, double, std::string>;

struct DbcAttributeEntry
{
    const DbcAttributeDefinition* definition = nullptr;
    DbcAttributeValue value;
};

class DbcSignal
{
public:
    enum class ByteOrder
    {
        Motorola,
        Intel
    };

    explicit DbcSignal(DbcMessage& message) : message_(message) {}
    DbcSignal(const DbcSignal&) = delete;
    DbcSignal& operator=(const DbcSignal&) = delete;

    DbcMessage& message() const { return message_; }

    std::string name;
    std::uint16_t startBit = 0;
    std::uint16_t length = 0;
    ByteOrder byteOrder = ByteOrder::Intel;
    bool isSigned = false;
    // 0 integer, 1 IEEE single, 2 IEEE double.
    int valueType = 0;
    double factor = 1.0;
    double offset = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::string unit;
    std::map<std::uint32_t, std::string> valueTable;

    void setTextAttribute(const std::string& name, const std::string& text);
    void setIntAttribute(const std::string& name, std::int64_t value);
    // The value set for the attribute, or none.
    std::optional<DbcAttributeValue> attribute(const std::string& name) const;
    const std::vector<DbcAttributeEntry>& attributes() const { return attributes_; }

private:
    void setAttribute(const std::string& name, DbcAttributeDefinition::Kind kind,
                      DbcAttributeValue value);

    DbcMessage& message_;
    std::vector<DbcAttributeEntry> attributes_;
};

class DbcMessage
{
public:
    static constexpr std::uint32_t kExtendedBit = 0x80000000u;

    explicit DbcMessage(DbcNetwork& network) : network_(network) {}
    DbcMessage(const DbcMessage&) = delete;
    DbcMessage& operator=(const DbcMessage&) = delete;

    DbcNetwork& network() const { return network_; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    std::uint32_t id() const { return id_; }
    void setId(std::uint32_t id) { id_ = id; }
    std::uint16_t size() const { return size_; }
    void setSize(std::uint16_t size) { size_ = size; }
    const std::string& transmitter() const { return transmitter_; }
    void setTransmitter(const std::string& node) { transmitter_ = node; }

    // The "GenMsgCycleTime" value (a double truncated), 0 without one.
    std::int64_t cycleTime() const;
    void setCycleTime(std::int64_t milliseconds);

    DbcSignal& addSignal();
    const std::vector<std::unique_ptr<DbcSignal>>& signalList() const { return signals_; }
    const std::vector<DbcAttributeEntry>& attributes() const { return attributes_; }

private:
    DbcNetwork& network_;
    std::string name_;
    std::uint32_t id_ = 0;
    std::uint16_t size_ = 8;
    std::string transmitter_;
    std::vector<std::unique_ptr<DbcSignal>> signals_;
    std::vector<DbcAttributeEntry> attributes_;
};

class DbcNetwork
{
public:
    explicit DbcNetwork(DbcDatabase& database) : database_(database) {}
    DbcNetwork(const DbcNetwork&) = delete;
    DbcNetwork& operator=(const DbcNetwork&) = delete;

    DbcDatabase& database() const { return database_; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::vector<std::string>& nodeNames() const { return nodes_; }
    void setNodeNames(std::vector<std::string> nodes) { nodes_ = std::move(nodes); }

    DbcMessage& addMessage();
    const std::vector<std::unique_ptr<DbcMessage>>& messages() const { return messages_; }

private:
    DbcDatabase& database_;
    std::string name_;
    std::vector<std::string> nodes_;
    std::vector<std::unique_ptr<DbcMessage>> messages_;
};

class DbcDatabase
{
public:
    DbcDatabase() = default;
    DbcDatabase(const DbcDatabase&) = delete;
    DbcDatabase& operator=(const DbcDatabase&) = delete;

    DbcNetwork& addNetwork();
    const std::vector<std::unique_ptr<DbcNetwork>>& networks() const { return networks_; }

    // The definition of that name, created with the kind when absent.
    const DbcAttributeDefinition& attributeDefinition(const std::string& name,
                                                      DbcAttributeDefinition::Kind kind);
    const DbcAttributeDefinition* findAttributeDefinition(const std::string& name) const;

private:
    std::vector<std::unique_ptr<DbcNetwork>> networks_;
    std::vector<std::unique_ptr<DbcAttributeDefinition>> definitions_;
};

namespace DbcWriter {
// True when every line reached the stream.
bool write(const DbcDatabase& database, std::ostream& out);
// Writes the file through a temporary file renamed over the path; false,
// leaving the path as it was, when it cannot be written.
bool writeFile(const DbcDatabase& database, const std::string& utf8Path);
} // namespace DbcWriter

std::string sanitizeDbcName(const String& text);

} // namespace korr
