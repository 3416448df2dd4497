#pragma once
// The archive steps shared by every dock component's serialize.
//
// Text archives (XML) carry named elements and attributes, and an optional
// item that is left out is simply missing when read back. The binary
// archive keeps no names, only the order of values: there every element is
// entered and every attribute transferred in place, and an item that a text
// archive writes only on a condition is always written, so that a reader
// meets the same sequence of values as the writer.
//
// Main thread only.
#include "core/foundation/archive/Archive.h"

namespace txcore {

// Whether the archive keeps names (and so can leave optional items out).
inline bool archiveKeepsNames(const korr::Archive& archive)
{
    return archive.isText();
}

// Enters a named element for its scope; in the binary archive it is always
// "entered" and leaves no trace.
class DockArchiveElement
{
public:
    DockArchiveElement(const wchar_t* name, korr::Archive& archive)
        : archive_(archive), named_(archiveKeepsNames(archive))
    {
        entered_ = named_ ? archive.beginElement(name) : true;
        // A refused element is ended at once (the archive keeps its levels).
        if (!entered_)
            archive_.endElement();
    }
    ~DockArchiveElement()
    {
        if (named_ && entered_)
            archive_.endElement();
    }
    DockArchiveElement(const DockArchiveElement&) = delete;
    DockArchiveElement& operator=(const DockArchiveElement&) = delete;

    explicit operator bool() const { return entered_; }

private:
    korr::Archive& archive_;
    bool named_;
    bool entered_;
};

// A named attribute; in the binary archive the value in place. Returns
// whether it was present (always, in the binary archive).
template <class T>
bool transferDockAttribute(korr::Archive& archive, const wchar_t* name, T& value)
{
    if (!archiveKeepsNames(archive)) {
        korr::transfer(archive, value);
        return true;
    }
    return korr::transferAttribute(archive, name, value);
}

} // namespace txcore
