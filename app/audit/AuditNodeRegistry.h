#pragma once
// How audit graphs are archived: the registry of node kinds by class name,
// the enumeration texts, the stack of graphs whose archive code is running,
// and the bounds of what one read accepts.
//
// A graph is written as attribute "id", element "nodes" with one "n" per
// node (attribute "class", then the kind's part) and element "edges" with
// one "e" per edge ("a_id", "b_id": the tracked ids of its junctions).
// Class names are matched without regard to case; an unknown one is
// skipped. An object node whose object the session's definition lacks
// throws AuditNodeObjectNotFound and is dropped (and with it, the edges to
// its junctions, whose ids never resolve); any other error ends the reading
// of the graph. The outermost graph of a read catches it: what was read so
// far stays, the error goes to the archive's report once, and the layout
// around the graph goes on loading.
//
// Bounds of one read (an archive may come from anywhere): coordinates, sizes
// and font scales held to the ranges below; at most
// kMaxNodes nodes and kMaxEdges edges over the whole tree, kMaxDepth
// nested graphs, kMaxJunctions junctions per node. Beyond them the read
// ends as an error does.
//
// The registry (AuditServices.h) is filled by registerAuditNodeKinds at
// start-up; the stack of graphs being archived lives only while their
// archive code runs. Main thread only.
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/EnumNameTable.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"

#include <cstdint>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

namespace txcore {

class AuditGraph;
class AuditNode;
enum class AuditNodeDisplayMode;

// Thrown by an object node whose object is not in the session's definition.
class AuditNodeObjectNotFound : public korr::Exception
{
public:
    AuditNodeObjectNotFound() : korr::Exception(korr::translate("AuditNode: Object not found")) {}
};

inline constexpr int kAuditMaxNodes = 10000;
inline constexpr int kAuditMaxEdges = 20000;
inline constexpr int kAuditMaxDepth = 16;
inline constexpr int kAuditMaxJunctions = 64;
// Stored positions and sizes are held to ±kAuditMaxCoordinate graph units
// (sizes to 0 ... that), font scales to 0.1 ... 10; a value that is not a
// number reads as 0 (a font scale as 1).
inline constexpr double kAuditMaxCoordinate = 1.0e6;
double auditClampCoordinate(double value);
double auditClampSize(double value);
double auditClampFontScale(double value);

class AuditNodeRegistry
{
public:
    using Factory = std::function<AuditNode*(AuditGraph*)>;

    template <class Kind>
    void registerKind(const korr::String& name)
    {
        add(std::type_index(typeid(Kind)), name,
            [](AuditGraph* graph) -> AuditNode* { return new Kind(graph); });
    }
    void add(std::type_index type, const korr::String& name, Factory factory);
    // The registered name of the node's class; empty when there is none.
    korr::String nameOf(const AuditNode& node) const;
    // A new node of the kind (the name in any case); null for an unknown one.
    AuditNode* create(const korr::String& name, AuditGraph* graph) const;
    bool empty() const { return factories_.empty(); }

private:
    std::map<std::type_index, korr::String> names_;
    std::map<korr::String, Factory> factories_; // by lower-case name
};

// Enters the five node kinds.
void registerAuditNodeKinds(AuditNodeRegistry& registry);

const korr::EnumNameTable<int>& auditDirectionNames();
const korr::EnumNameTable<int>& auditSideNames();
const korr::EnumNameTable<AuditNodeDisplayMode>& auditDisplayModeNames();

// The graphs whose archive code runs, innermost last, and what the
// outermost read has counted so far.
class AuditArchiveStack
{
public:
    static std::vector<AuditGraph*>& graphs();
    static AuditGraph* innermost();

    // Pushes on construction, pops on destruction (also when unwinding).
    class Scope
    {
    public:
        explicit Scope(AuditGraph* graph);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // Counts of the read in progress (reset when the stack becomes empty).
    static int& nodeCount();
    static int& edgeCount();
    // The ids registered by the read in progress, in order; a node that is
    // dropped forgets the ids registered since it began.
    static std::vector<std::int32_t>& registeredIds();
};

// Declares the object under `name` (attribute "id" for the kinds): writing
// its tracked id, reading and registering the id read.
template <class T>
void auditTrackObject(korr::Archive& archive, T* object, const wchar_t* name = L"id")
{
    korr::TArchiveTrackedType<T> wrapper(object);
    if (!archive.loading()) {
        korr::transferObject(archive, wrapper, name);
        return;
    }
    std::int32_t id = 0;
    if (archive.binary())
        korr::transfer(archive, id);
    else if (!korr::transferAttribute(archive, name, id))
        return;
    if (id == 0)
        return;
    archive.registerTracked(wrapper, id);
    AuditArchiveStack::registeredIds().push_back(id);
}

// Makes the ids registered since `mark` point nowhere (their objects are
// about to die).
void auditForgetTracked(korr::Archive& archive, std::size_t mark);

// Writes or reads one enumeration attribute through its table; the raw
// archive mode carries the integer.
template <class E>
void auditTransferEnum(korr::Archive& archive, const wchar_t* name,
                       const korr::EnumNameTable<E>& table, E& value)
{
    korr::ArchiveAttribute attribute(name, archive);
    if (attribute)
        table.transfer(archive, value);
}

} // namespace txcore
