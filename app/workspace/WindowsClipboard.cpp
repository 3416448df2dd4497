#include "app/workspace/WindowsClipboard.h"

#include "app/docking/model/ComponentKindRegistry.h"
#include "app/docking/model/DockArea.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"

#include <optional>

namespace txcore {

using korr::String;

String writeWindowsText(const DockComponentRefs& components, DockArea* area, IViewSession* session,
                        wxWindow* parent)
{
    korr::ArchiveXml out(korr::ArchiveWrite);
    {
        const ViewSessionArchiveScope sessionScope(out, session);
        std::optional<WindowArchiveScope> windowScope;
        if (parent)
            windowScope.emplace(out, parent);
        korr::ArchiveElement root(L"components", out);
        for (const DockComponentPtr& component : components) {
            if (!component)
                continue;
            korr::ArchiveElement element(L"component", out);
            DockComponentPtr keep = component;
            componentKinds().serializeComponent(out, keep, area, area);
        }
    }
    String text;
    out.writeToString(text, false);
    return text;
}

DockComponentRefs readWindowsText(const String& text, DockArea* area, IViewSession* session,
                                  wxWindow* parent,
                                  const std::function<void(const String&)>& report)
{
    if (text.length() > kMaxPasteTextChars)
        throw korr::Exception(String(korr::translate("The copied windows are too large")));
    korr::ArchiveXml in(korr::ArchiveRead);
    if (report)
        in.reportSignal().connect(report);
    in.readFromString(text);
    DockComponentRefs made;
    const ViewSessionArchiveScope sessionScope(in, session);
    std::optional<WindowArchiveScope> windowScope;
    if (parent)
        windowScope.emplace(in, parent);
    korr::ArchiveElement root(L"components", in);
    if (!root)
        throw korr::Exception(String(korr::translate("The text holds no copied windows")));
    for (korr::ArchiveElementIterator it(L"component", in); it.next();) {
        if (made.size() >= kMaxPastedWindows)
            break;
        DockComponentPtr component;
        componentKinds().serializeComponent(in, component, area, area);
        if (component)
            made.push_back(component);
    }
    return made;
}

} // namespace txcore
