#pragma once
// HTML character entities in help and rich text: the named entities of HTML
// 4.01 (with "nbsp" read as a plain space), "apos" and "dollar", and numeric
// entities in decimal and hexadecimal.
#include "core/foundation/base/String.h"

namespace korr {

// Replaces every readable entity by its character. At each '&' the text up to
// the next ';' is the entity; one that cannot be read (a bad number, an
// unknown name) stays as it was, '&' and ';' included, and so does an '&'
// with no ';' after it. Never fails.
String decodeEntities(const String& text);

// Replaces the characters that HTML text cannot carry as they are: '"', '&',
// '\'', '<', '>', the controls other than TAB, LF and CR, and everything above
// 127, each by its entity name, or "&#x" and its upper-case hexadecimal code
// when it has none. Characters in `keep` are copied unchanged.
String encodeEntities(const String& text, const String& keep = String());

} // namespace korr
