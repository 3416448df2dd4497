#include "app/docking/model/ComponentKindRegistry.h"

#include "app/docking/model/DockArchive.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"

#include <algorithm>
#include <exception>
#include <istream>
#include <sstream>
#include <string>

namespace txcore {

using korr::String;

namespace {

// The nesting of components being read on this thread.
thread_local int readDepth = 0;


String failureText(const String& kind, const String& reason)
{
    if (kind.empty())
        return String(korr::translate(String("Failed to read component: %1"))).arg(reason);
    return String(korr::translate(String("Failed to read component '%1': %2")))
        .arg(kind)
        .arg(reason);
}

// The binary form keeps no names, so a component that cannot be read (an
// unknown kind, a failure half-way, too deep a nesting) could not be skipped
// by its structure: each component is written as a byte count and its bytes,
// and read from an archive of its own over exactly those bytes. What is left
// unread of them is skipped with them, and the outer stream stays in step.

// Bytes in memory as a seekable input, without a copy.
class ByteView : public std::streambuf
{
public:
    ByteView(const char* begin, const char* end)
    {
        char* b = const_cast<char*>(begin);
        setg(b, b, const_cast<char*>(end));
    }

    // The next `count` bytes, passed over; false when fewer are left.
    bool take(std::uint64_t count, const char*& begin)
    {
        if (count > static_cast<std::uint64_t>(egptr() - gptr()))
            return false;
        begin = gptr();
        setg(eback(), gptr() + count, egptr());
        return true;
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const off_type size = egptr() - eback();
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? gptr() - eback()
                                                          : size;
        const off_type target = base + offset;
        if (target < 0 || target > size)
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

// Carries the settings, the report and the context of the archive it serves.
class ComponentBodyArchive : public korr::Archive
{
public:
    // Reading `begin` .. `end`.
    ComponentBodyArchive(korr::Archive& outer, const char* begin, const char* end)
        : korr::Archive(outer), outer_(outer), view_(begin, end), input_(&view_)
    {
        setInput(&input_);
        setOutput(nullptr);
        copyContext();
    }
    // Writing into `output`.
    ComponentBodyArchive(korr::Archive& outer, std::ostream& output)
        : korr::Archive(outer), outer_(outer), view_(nullptr, nullptr), input_(&view_)
    {
        setInput(nullptr);
        setOutput(&output);
        copyContext();
    }

    void report(const String& text) override { outer_.report(text); }
    ByteView& view() { return view_; }

private:
    void copyContext()
    {
        for (const korr::Variant& value : outer_.context())
            pushContext(value);
    }

    korr::Archive& outer_;
    ByteView view_;
    std::istream input_;
};

// The byte count of a component and its bytes, from the outer archive: a
// view into them when that is a component's own archive, else a copy taken
// in pieces, so that a count larger than the input costs no more memory
// than the input holds. korr::ArchiveReadFailException when the input ends
// first; the enclosing read fails with it.
void takeComponentBytes(korr::Archive& archive, std::string& storage, const char*& begin,
                        const char*& end)
{
    std::uint32_t count = 0;
    korr::transfer(archive, count);
    if (auto* body = dynamic_cast<ComponentBodyArchive*>(&archive)) {
        if (!body->view().take(count, begin))
            throw korr::ArchiveReadFailException();
        end = begin + count;
        return;
    }
    if (count > archive.itemLimit())
        throw korr::ArchiveReadFailException();
    constexpr std::size_t kPiece = 64 * 1024;
    storage.clear();
    while (storage.size() < count) {
        const std::size_t piece = std::min<std::size_t>(kPiece, count - storage.size());
        const std::size_t at = storage.size();
        storage.resize(at + piece);
        archive.readBytes(storage.data() + at, piece);
    }
    begin = storage.data();
    end = begin + storage.size();
}

} // namespace

LayoutNestingScope::LayoutNestingScope()
{
    if (readDepth >= kMaxComponentNesting)
        throw korr::Exception(String("Layout nested too deeply"));
    ++readDepth;
}

LayoutNestingScope::~LayoutNestingScope()
{
    --readDepth;
}

int LayoutNestingScope::depth()
{
    return readDepth;
}

ComponentKindRegistry& componentKinds()
{
    static ComponentKindRegistry registry;
    return registry;
}

void ComponentKindRegistry::registerKind(std::type_index type, const String& name,
                                         DockComponentFactory factory)
{
    // The pair replaces every earlier pair with this type or this name, so
    // that a written kind name always reads back as the type that wrote it.
    if (const auto it = names_.find(type); it != names_.end())
        factories_.erase(it->second);
    if (const auto it = types_.find(name); it != types_.end())
        names_.erase(it->second);
    names_[type] = name;
    types_.insert_or_assign(name, type);
    factories_[name] = std::move(factory);
}

String ComponentKindRegistry::kindName(const DockComponent& component) const
{
    const auto it = names_.find(std::type_index(typeid(component)));
    return it == names_.end() ? String() : it->second;
}

DockComponentPtr ComponentKindRegistry::createComponent(const String& name) const
{
    const auto it = factories_.find(name);
    if (it == factories_.end() || !it->second)
        return DockComponentPtr();
    return it->second();
}

bool ComponentKindRegistry::serializeComponent(korr::Archive& archive, DockComponentPtr& component,
                                               DockComponent* area, DockComponent* parent)
{
    const bool named = archiveKeepsNames(archive);
    if (!archive.loading()) {
        if (!component)
            return false;
        String kind = kindName(*component);
        if (named) {
            transferDockAttribute(archive, L"class", kind);
            component->serialize(archive);
            return true;
        }
        std::ostringstream bytes;
        {
            ComponentBodyArchive body(archive, bytes);
            transferDockAttribute(body, L"class", kind);
            component->serialize(body);
        }
        const std::string written = bytes.str();
        if (written.size() > UINT32_MAX)
            throw korr::ArchiveWriteFailException();
        auto count = static_cast<std::uint32_t>(written.size());
        korr::transfer(archive, count);
        archive.writeBytes(written.data(), written.size());
        return true;
    }

    component = DockComponentPtr();
    if (named)
        return readComponent(archive, component, area, parent);
    std::string storage;
    const char* begin = nullptr;
    const char* end = nullptr;
    takeComponentBytes(archive, storage, begin, end);
    ComponentBodyArchive body(archive, begin, end);
    return readComponent(body, component, area, parent);
}

bool ComponentKindRegistry::readComponent(korr::Archive& archive, DockComponentPtr& component,
                                          DockComponent* area, DockComponent* parent)
{
    String kind;
    try {
        transferDockAttribute(archive, L"class", kind);
        DockComponentPtr made = createComponent(kind);
        if (!made)
            return true;
        LayoutNestingScope depth;
        made->setParent(parent);
        made->setDockArea(area);
        made->serialize(archive);
        made->updateFlags();
        component = made;
        return true;
    } catch (const korr::Exception& e) {
        archive.report(failureText(kind, e.message()));
    } catch (const std::exception& e) {
        archive.report(failureText(kind, String(e.what())));
    }
    return false;
}

void ComponentKindRegistry::serializeComponentList(korr::Archive& archive, DockComponentRefs& list,
                                                   DockComponent* area, DockComponent* parent)
{
    if (!archiveKeepsNames(archive)) {
        // The binary form: a count, then the components in place.
        auto count = static_cast<std::uint32_t>(list.size());
        korr::transfer(archive, count);
        if (!archive.loading()) {
            for (DockComponentPtr& child : list)
                serializeComponent(archive, child, area, parent);
            return;
        }
        list.clear();
        if (count > archive.itemLimit())
            throw korr::ArchiveReadFailException();
        for (std::uint32_t i = 0; i < count; ++i) {
            DockComponentPtr child;
            if (serializeComponent(archive, child, area, parent) && child)
                list.push_back(child);
        }
        return;
    }
    if (!archive.loading()) {
        for (DockComponentPtr& child : list) {
            korr::ArchiveElement element(L"component", archive);
            if (element)
                serializeComponent(archive, child, area, parent);
        }
        return;
    }
    list.clear();
    for (korr::ArchiveElementIterator it(L"component", archive); it.next();) {
        DockComponentPtr child;
        if (serializeComponent(archive, child, area, parent) && child)
            list.push_back(child);
    }
}

bool ComponentKindRegistry::serializeOptionalComponent(korr::Archive& archive,
                                                       DockComponentPtr& component,
                                                       DockComponent* area, DockComponent* parent)
{
    if (!archiveKeepsNames(archive)) {
        bool present = bool(component);
        korr::transfer(archive, present);
        if (!present)
            return false;
        if (!archive.loading())
            return serializeComponent(archive, component, area, parent);
        DockComponentPtr read;
        const bool ok = serializeComponent(archive, read, area, parent);
        component = read;
        return ok;
    }
    if (!archive.loading()) {
        if (!component)
            return false;
        korr::ArchiveElement element(L"component", archive);
        return element && serializeComponent(archive, component, area, parent);
    }
    korr::ArchiveElement element(L"component", archive);
    if (!element)
        return false;
    DockComponentPtr read;
    const bool ok = serializeComponent(archive, read, area, parent);
    component = read;
    return ok;
}

} // namespace txcore
