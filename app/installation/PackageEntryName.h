#pragma once
// The names of a package's entries and the file names the installation
// derives from them.
//
// Entry names are UTF-8 with "\" between folders in the archive; on disk
// they become "/"-separated paths below the destination folder the entry's
// kind gives. Only a plain relative name can reach the disk: a name that is
// empty, starts with a separator, holds a colon (a drive, "C:...", or a
// stream), an empty, "." or ".." part, a part ending in a blank or a dot
// (the other system takes it for a different file), or a control character
// is refused, so that no entry can write outside its destination folder.
#include "core/foundation/base/String.h"

namespace txcore {

// Whether an entry name may be extracted (see above); "\" and "/" both
// separate parts.
bool isSafePackageEntryName(const korr::String& name);

// The entry name with "/" for every "\"; empty for a name that is not safe.
korr::String packageEntryDiskPath(const korr::String& name);

// A tab file's destination converted for the definition `name` and `version`
// and the extension `extension` (".qxt" or ".qtb"; for ".qtb" name and
// version are trimmed of white space first): a name that already carries a
// 14-character tag before the extension ("base.ABCDEFGHIJKLMN.qxt") loses
// it, one ending in `extension` (any case) loses the extension, any other is
// kept whole; then "." + name + "." + version + extension is appended.
korr::String convertTabFileName(const korr::String& path, const korr::String& name,
                                const korr::String& version, const korr::String& extension);

} // namespace txcore
