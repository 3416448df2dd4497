/*
 * Maps junctions to pixels and moves junctions and edges through the archive. One set of calls
 * both reads and writes, and values just read are repaired at once, so an out-of-range number
 * never stays in a junction. Edges refer to junctions by tracked id, which is why a junction
 * registers itself.
 */
#include "app/audit/AuditJunction.h"

#include "app/audit/AuditGraph.h"
#include "app/audit/AuditNode.h"
#include "app/audit/AuditNodeRegistry.h"
#include "app/audit/AuditRenderContext.h"

#include <algorithm>

namespace txcore {

AuditJunction::AuditJunction(AuditNode* owner, Direction dir, const korr::String& text)
    : node(owner), direction(dir), side(dir == in ? left : right), name(text), idname(text)
{}

int AuditJunction::pixelX() const
{
    // The sum is scaled before it is truncated: at z = 1.5, a node at 1 with an offset of 1 gives
    // 3, where truncating each part first would give 2.
    return int((node->x + x) * node->graph->z());
}

int AuditJunction::pixelY() const
{
    return int((node->y + y) * node->graph->z());
}

void AuditJunction::serialize(korr::Archive& archive)
{
    auditTrackObject(archive, this);
    korr::transferAttribute(archive, L"name", name);
    korr::transferAttribute(archive, L"idname", idname);
    korr::transferAttribute(archive, L"x", x);
    korr::transferAttribute(archive, L"y", y);
    if (archive.loading()) {
        x = auditClampCoordinate(x);
        y = auditClampCoordinate(y);
    }
    int dir = direction;
    auditTransferEnum(archive, L"dir", auditDirectionNames(), dir);
    if (archive.loading()) {
        // The raw mode carries any integer: only the two directions exist.
        direction = dir == out ? out : in;
        side = direction == in ? left : right;
    }
    // Comes after the direction because the fallback depends on it: a stored side of 7 becomes
    // right for an output and left for an input.
    int where = side;
    auditTransferEnum(archive, L"side", auditSideNames(), where);
    if (archive.loading())
        side = where >= left && where <= bottom ? Side(where) : (direction == in ? left : right);
}

void AuditEdge::serialize(korr::Archive& archive)
{
    // The wrappers start with the present ends for writing; only loading copies them back. The
    // junctions' edges lists are not touched here.
    korr::TArchiveTrackedType<AuditJunction> a(from);
    korr::TArchiveTrackedType<AuditJunction> b(to);
    korr::transferPointer(archive, a, L"a_id", false);
    korr::transferPointer(archive, b, L"b_id", false);
    if (archive.loading()) {
        from = a.get();
        to = b.get();
    }
}

} // namespace txcore
