#include "app/docking/model/ComponentKindRegistry.h"

#include "app/docking/model/DockArchive.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Exception.h"

#include <exception>

namespace txcore {

using korr::String;

namespace {

// The nesting of components being read on this thread.
thread_local int readDepth = 0;

struct ReadDepthScope
{
    ReadDepthScope() { ++readDepth; }
    ~ReadDepthScope() { --readDepth; }
    ReadDepthScope(const ReadDepthScope&) = delete;
    ReadDepthScope& operator=(const ReadDepthScope&) = delete;
};

String failureText(const String& kind, const String& reason)
{
    if (kind.empty())
        return String(korr::translate(String("Failed to read component: %1"))).arg(reason);
    return String(korr::translate(String("Failed to read component '%1': %2")))
        .arg(kind)
        .arg(reason);
}

} // namespace

ComponentKindRegistry& componentKinds()
{
    static ComponentKindRegistry registry;
    return registry;
}

void ComponentKindRegistry::registerKind(std::type_index type, const String& name,
                                         DockComponentFactory factory)
{
    names_[type] = name;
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
    if (!archive.loading()) {
        if (!component)
            return false;
        String kind = kindName(*component);
        transferDockAttribute(archive, L"class", kind);
        component->serialize(archive);
        return true;
    }

    component = DockComponentPtr();
    String kind;
    try {
        transferDockAttribute(archive, L"class", kind);
        DockComponentPtr made = createComponent(kind);
        if (!made)
            return true;
        ReadDepthScope depth;
        if (readDepth > kMaxComponentNesting)
            throw korr::Exception(String("Layout nested too deeply"));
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
