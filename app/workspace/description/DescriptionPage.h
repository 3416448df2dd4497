#pragma once
// The description page of an ECU object: one HTML page for the toolkit's
// HTML window that explains the object: its name and kind, long identifier,
// description, limits, aliases, old names, the objects it refers to and
// those that refer to it, and its storage details. Built without windows,
// from the object and the colours of the theme.
//
// Every name, old name, identifier, kind name, region name, code name, EQU
// text and source path enters the page escaped (escapeMarkup): a definition
// file cannot write markup into the page through them. Description texts are
// markup by design (the definition's descriptions document writes them) and
// are copied as written, apart from their object link elements, which become
// hyperlinks (rewriteObjectLinks).
//
// Links name objects as "<scheme>://<name>" with one of the seven schemes
// below, and source lines as "code:///<path>?line=<n>". The page itself
// names no resource; what a description's markup names (an image, say) is
// for the view to refuse (the descriptions panel's view loads nothing).
//
// Pure functions over the object model; main thread (the objects are).
#include "core/foundation/base/String.h"

namespace vellora {
class MetaObject;
}

namespace txcore {

// What the page's body takes from the theme: in the dark theme the page
// sets its background, text and link colours ("#RRGGBB"); the light theme
// keeps the HTML window's own.
struct DescriptionColours
{
    bool dark = false;
    korr::String background;
    korr::String text;
    korr::String link;
};

// The whole page; a null object gives the page of no object.
korr::String buildDescriptionPage(vellora::MetaObject* object, const DescriptionColours& colours);

// DQ, '&', '\'', '<' and '>' as named entities, every other character below
// 32 or above 127 (but tab, line feed and carriage return) as a hexadecimal
// character reference.
korr::String escapeMarkup(const korr::String& text);

// A description's object link elements made hyperlinks: an element named by
// a link scheme whose text holds a non-blank character, "<zmap>Fuel</zmap>",
// becomes "<a href="zmap://Fuel">Fuel</a>" (a DQ in the target as
// "&quot;"). Everything else is copied as written. The cases the tokenizer
// decides itself:
// - an element named by a scheme whose first content is another element
//   (nested markup) or only blanks stays as written, its end tag too: the
//   link target is the plain text right after the start tag, nothing else;
// - an empty-element tag named by a scheme ("<zparam/>") stays as written;
// - attributes of a link start tag are dropped with the tag's name;
// - at malformed markup (a tag or comment that does not close) the rewrite
//   stops and the rest is copied as written.
korr::String rewriteObjectLinks(const korr::String& markup);

// The link scheme of a definition item kind (7 option "zoption", 8
// parameter "zparam", 9 table "ztable", 10 map "zmap", 15 parameter table
// "zparamtable", 17 log map "zlogmap", 19 log map target "zlogmaptarget");
// null for any other kind.
const char* objectLinkScheme(int kindCode);
// The kind of a scheme (exact, lower case); -1 for any other text.
int objectKindOfScheme(const korr::String& scheme);

// The name of a raw value type code: "uint8_t" ... "int64_t", "bool",
// "cc16" to "cc32", "half", "float", "double"; "undefined" for 0 and
// "error" for any other code.
const char* storageTypeName(unsigned typeCode);

} // namespace txcore
