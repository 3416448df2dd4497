#pragma once
// The session an archive is read or written for. Layouts, work pages and
// tools name calibration objects by identity; whoever reads such an archive
// puts its session on the archive's context stack for the time of the read
// (SessionArchiveScope), and the readers of object references find it there
// with sessionFromArchive. The entry is tagged, so it is never mistaken for
// another kind of context entry. Main thread only.
namespace korr {
class Archive;
class Variant;
} // namespace korr

namespace korr {

class ISession;

// The innermost session on the archive's context stack, or null.
ISession* sessionFromArchive(const Archive& archive);
// The session of one entry of a context stack; null for an entry that
// SessionArchiveScope did not push.
ISession* sessionFromContextEntry(const Variant& entry);

class SessionArchiveScope
{
public:
    SessionArchiveScope(Archive& archive, ISession* session);
    // Pops its entry when it is still the innermost one of the stack.
    ~SessionArchiveScope();
    SessionArchiveScope(const SessionArchiveScope&) = delete;
    SessionArchiveScope& operator=(const SessionArchiveScope&) = delete;

private:
    Archive& archive_;
    ISession* session_;
};

} // namespace korr
