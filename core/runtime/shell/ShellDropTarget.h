#pragma once
// What a file-system folder does with files dropped or pasted into it.
//
// A drag asks dragEnter which effect a drop would have with the keys held;
// the drop then copies, moves or links the files. Paste goes through the same
// object, so a folder accepts from the clipboard exactly what it accepts from
// a drag. Nothing is kept between calls: a drag that leaves needs no call.
#include "core/foundation/base/String.h"

#include <vector>

namespace korr {

// Keys held during a drag (the bits a drag source reports).
enum : unsigned
{
    shellKeyShift = 0x04,
    shellKeyControl = 0x08,
    shellKeyAlt = 0x20,
};

class ShellDropTarget
{
public:
    // The folder's file-system path.
    explicit ShellDropTarget(String folder);

    const String& folder() const { return folder_; }

    // The one effect (shellPaste* bit) a drop of `paths` with `keys` held
    // would have: Control copies, Shift moves, Alt or Control with Shift
    // links; with no key a file moves within its file system and is copied
    // from another one. 0 when that effect is not in `allowed`, when there
    // are no paths, or when the folder is one of the files or lies inside
    // one of them.
    unsigned dragEnter(const std::vector<String>& paths, unsigned keys, unsigned allowed) const;

    // Copies, moves or links each file into the folder under its own name (a
    // free "name (1)" when taken; a move never replaces anything either); a
    // link is a link file (ShellLink.h) named after the file with ".desktop". A
    // file moved into the folder that already holds it stays. False at the
    // first failure, with the last error telling why.
    bool drop(const std::vector<String>& paths, unsigned effect) const;

private:
    String folder_;
};

} // namespace korr
