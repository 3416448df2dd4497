#pragma once
// The resources embedded in the program (icons at several display scales,
// help texts), found by kind and file name without touching the file system.
// The build turns a list of files into byte arrays and a table of records
// (cmake/KorrResources.cmake); the application fills one registry from that
// table at start-up and asks it for the best match of a display scale.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace korr {

// One record of the generated table.
struct ResourceRecord
{
    const char* kind;         // "png" or "string"
    const char* name;         // the file name, "help-default.xml"
    std::int32_t scale;       // display scale in percent; 0 for texts
    const char* resourceName; // the embedded block's name
};

// Adds generated records to the program's table (called before main by the
// generated sources). Returns true.
bool registerResourceRecords(const ResourceRecord* records, std::size_t count);
// Every registered record, in registration order.
std::vector<ResourceRecord> resourceRecords();

// The bytes of an embedded block; false when there is none of that name.
bool loadResource(const std::string& resourceName, const std::uint8_t*& data, std::uint32_t& size);

struct ResourceEntry
{
    std::string kind;
    std::string name;
    std::int32_t scale = 0;
    const std::uint8_t* data = nullptr; // valid for the life of the process
    std::uint32_t size = 0;
};

class ResourceRegistry
{
public:
    using Entries = std::vector<ResourceEntry>; // ascending scale, one per scale

    // Adds every record whose block exists, in order; the others are skipped.
    void fill(std::span<const ResourceRecord> records);
    // fill() with the program's own table.
    void fill();

    // Inserts at its place by scale; an entry of an equal scale is replaced.
    void add(ResourceEntry entry);

    const Entries* find(const std::string& kind, const std::string& name) const;
    // The entry of exactly that scale, else the one of the smallest larger
    // scale, else the largest; null when there is none of that kind and name.
    const ResourceEntry* find(const std::string& kind, const std::string& name,
                              std::int32_t scale) const;

private:
    std::map<std::string, std::map<std::string, Entries>> kinds_;
};

} // namespace korr
