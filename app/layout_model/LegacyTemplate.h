#pragma once
// txcore::LegacyTemplate: the views of a tab template of the previous
// generation (".qtp"), a store of the structured-storage library. Under its
// root, the children of type 139 are the views in order; each names its kind
// by one character, its place by four edges given as fractions of the tab's
// width and height, and what it shows (an object's name, an index, a text,
// the entries of an option or parameter list). The template's title is the
// root's name.
//
// The store is untrusted input: counts are bounded (kMaxLegacyRecords views,
// kMaxLegacyEntries entries per list), texts are cut at kMaxLegacyText bytes,
// a notes length beyond its bytes takes the bytes, edges that are not finite
// read as 0. Reading never throws for bad input; a file that is not a store
// answers false. Any thread, one store at a time.
#include "core/foundation/base/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Zephrin5 {
class Item;
}

namespace txcore {

struct LegacyTemplateEntry
{
    // The option's or parameter's name.
    std::string name;
    // A parameter's limits as stored (raw).
    double minimum = 0;
    double maximum = 0;
    bool hasLimits = false;
};

struct LegacyTemplateRecord
{
    char kind = 0;
    std::int32_t tag = 0;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    // The calibration object's name (narrow text) or a description.
    std::string name;
    std::int32_t optionIndex = -1;
    std::uint8_t flag = 0;
    std::int32_t index = -1;
    korr::String text;
    std::vector<LegacyTemplateEntry> entries;
    // The object's index in the open definition's collection; -1 when the
    // name is not found there (filled by the caller).
    int objectIndex = -1;
};

struct LegacyTemplate
{
    korr::String title;
    std::vector<LegacyTemplateRecord> records;
};

inline constexpr std::size_t kMaxLegacyRecords = 4096;
inline constexpr std::size_t kMaxLegacyEntries = 4096;
inline constexpr std::size_t kMaxLegacyText = 1u << 20;

// The kinds the reader keeps; other records are skipped.
bool isLegacyRecordKind(char kind);

// Reads the tree under the root item.
LegacyTemplate readLegacyTemplate(const Zephrin5::Item& root);
// Opens the file or the image and reads it; false when it is no store.
bool loadLegacyTemplate(const korr::String& path, LegacyTemplate& out);
bool loadLegacyTemplateImage(const void* bytes, std::size_t size, LegacyTemplate& out);

// The tab's title: the template's own, else the file name up to its first
// ".".
korr::String legacyTemplateTabTitle(const LegacyTemplate& legacy, const korr::String& path);

// A view's rectangle on a tab of the width and height: rnd(W x left),
// rnd(W x right) - left + 1 wide, likewise down; left and top not below 0.
struct LegacyViewRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
LegacyViewRect legacyViewRect(const LegacyTemplateRecord& record, int width, int height);

} // namespace txcore
