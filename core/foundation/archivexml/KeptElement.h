#pragma once
// korr::KeptElement: the content of one element of an XML archive, kept as
// it was read and written back unchanged, for objects that carry a part of
// a file they do not interpret (yet) so that reading and saving the file
// again keeps that part.
//
// read() takes the content of the element the archive is in (its child
// nodes and, when asked, its attributes) into a small document of its own,
// so that the object does not keep the whole source document alive; write()
// replays it into the element a saving archive is in. An element without
// content, and a binary archive, keep nothing. The content is bounded by the input it came from.
// Errors: the archives' exceptions. Main thread only, as the archives.
#include "core/foundation/base/String.h"

namespace korr {

class Archive;

class KeptElement
{
public:
    // `withAttributes`: the element's attributes are kept as well (an owner
    // that transfers attributes of its own leaves them out).
    explicit KeptElement(bool withAttributes = true) : withAttributes_(withAttributes) {}

    // Replaces what is kept by the content of the current element of a
    // loading archive (nothing for a binary archive).
    void read(Archive& archive);
    // Writes what is kept into the current element of a saving archive.
    void write(Archive& archive) const;

    bool empty() const { return xml_.empty(); }
    void clear() { xml_.clear(); }
    // The kept content as the XML text of an element "kept"; empty when
    // nothing is kept.
    const String& xml() const { return xml_; }

private:
    bool withAttributes_;
    String xml_;
};

} // namespace korr
