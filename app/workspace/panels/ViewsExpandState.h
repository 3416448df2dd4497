#pragma once
// The view explorer's expansion state: which rows of the catalogue tree were
// expanded and selected, kept per definition in the user's data folder as
// "views_state/<definition>[.<version>].xml" (an XML object archive).
//
//   <views><expand_state>
//     <item><name>...</name><selected>true</selected>   (only when selected)
//       <item>...</item>                                (an expanded row's children)
//     </item>
//     <item><name>...</name><expanded>false</expanded></item>   (collapsed)
//   </expand_state></views>
//
// Only rows that are selected or expanded are written. The file name comes
// from the definition's name and version, which come from the definition
// file: separators become "_" and the path parts "." and ".." (and empty
// ones) are dropped, so no name leaves "views_state"; a name left empty has
// no file.
//
// Reading is bounded: a file larger than kMaxExpandStateBytes is refused,
// at most kMaxExpandStateItems items are taken and items nested deeper than
// kMaxExpandStateDepth are skipped. A file that cannot be read or parsed
// raises korr::Exception (the explorer then expands its defaults). Saving
// goes through a temporary file that is flushed and renamed over the old
// one. Any thread (no windows).
#include "core/foundation/base/String.h"

#include <cstddef>
#include <vector>

namespace txcore {

inline constexpr std::size_t kMaxExpandStateBytes = 4u << 20;
inline constexpr int kMaxExpandStateItems = 100000;
inline constexpr int kMaxExpandStateDepth = 64;

// One row of the tree as the state keeps it.
struct ExpandStateItem
{
    korr::String name;
    bool selected = false;
    // Children are kept only for an expanded row.
    bool expanded = false;
    std::vector<ExpandStateItem> children;

    friend bool operator==(const ExpandStateItem&, const ExpandStateItem&) = default;
};

using ExpandState = std::vector<ExpandStateItem>;

// The part of a file name made from untrusted text: separators replaced,
// "." and ".." parts dropped (see above); empty when nothing is left.
korr::String mendedFileNamePart(const korr::String& text);
// "<name>.<version>.xml", or "<name>.xml" for an empty version; empty when
// the mended name is empty.
korr::String expandStateFileName(const korr::String& definitionName,
                                 const korr::String& version);
// The file in the user's data folder ("views_state" made when `create`);
// empty when the name gives none.
korr::String expandStateFilePath(const korr::String& definitionName, const korr::String& version,
                                 bool create);

korr::String writeExpandStateText(const ExpandState& state);
// korr::Exception when the text is not XML.
ExpandState readExpandStateText(const korr::String& text);

// korr::Exception when the file cannot be read, is too large or does not
// parse.
ExpandState readExpandStateFile(const korr::String& path);
// korr::Exception when the file cannot be written; the old one is kept then.
void writeExpandStateFile(const korr::String& path, const ExpandState& state);

} // namespace txcore
