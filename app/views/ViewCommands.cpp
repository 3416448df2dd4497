#include "app/views/ViewCommands.h"

#include "core/runtime/help/HelpId.h"
#include "gui/graphics/Icon.h"

namespace txcore {

void prepareCommand(korr::gui::wx::Action& command, const char* helpId,
                    const korr::gui::wx::Icon& icon)
{
    const korr::HelpIdData& help = korr::defineHelpId(helpId);
    command.setHelpId(korr::String::fromUtf8(helpId), helpId);
    if (!help.title.empty())
        command.setLabel(help.title);
    command.setTipText(help.tip);
    command.setStatusText(help.status);
    if (!icon.isEmpty())
        command.setIcon(icon);
}

namespace {

template <class Slot>
void connectSlot(korr::gui::wx::Action& command, Slot slot)
{
    command.triggered.connect(
        [slot](bool checked, korr::gui::wx::ActionEventArgs& args) { slot(checked, args); });
}

} // namespace

AppView* commandTargetView(const CurrentViewFinder& finder)
{
    return finder ? finder() : AppView::activeView();
}

void bindViewCommand(korr::gui::wx::Action& command, const char* helpId,
                     const korr::gui::wx::Icon& icon, AppView::Handler handler,
                     const CurrentViewFinder& finder)
{
    prepareCommand(command, helpId, icon);
    connectSlot(command, DispatchToTxPanelStruct{handler, finder});
}

void bindViewCommand(korr::gui::wx::Action& command, const char* helpId,
                     const korr::gui::wx::Icon& icon, AppView::StateHandler handler,
                     vellora::CalState state, const CurrentViewFinder& finder)
{
    prepareCommand(command, helpId, icon);
    connectSlot(command, DispatchToTxPanelStruct2<vellora::CalState>{handler, state, finder});
}

void bindViewCommand(korr::gui::wx::Action& command, const char* helpId,
                     const korr::gui::wx::Icon& icon, AppView::ColourHandler handler,
                     ColourMode mode, const CurrentViewFinder& finder)
{
    prepareCommand(command, helpId, icon);
    connectSlot(command, DispatchToTxPanelStruct2<ColourMode>{handler, mode, finder});
}

void bindViewCommand(korr::gui::wx::Action& command, const ViewCommandEntry& entry,
                     const korr::gui::wx::Icon& icon, const CurrentViewFinder& finder)
{
    switch (entry.kind) {
    case ViewCommandEntry::Kind::Plain:
        bindViewCommand(command, entry.helpId, icon, entry.handler, finder);
        break;
    case ViewCommandEntry::Kind::State:
        bindViewCommand(command, entry.helpId, icon, entry.stateHandler,
                        static_cast<vellora::CalState>(entry.value), finder);
        break;
    case ViewCommandEntry::Kind::Colour:
        bindViewCommand(command, entry.helpId, icon, entry.colourHandler,
                        static_cast<ColourMode>(entry.value), finder);
        break;
    }
}

int bindViewCommands(const std::function<korr::gui::wx::Action*(std::string_view helpId)>& lookup,
                     const CurrentViewFinder& finder)
{
    int bound = 0;
    for (const ViewCommandEntry& entry : viewCommandTable()) {
        korr::gui::wx::Action* command = lookup(entry.helpId);
        if (!command)
            continue;
        bindViewCommand(*command, entry, korr::gui::wx::Icon(), finder);
        ++bound;
    }
    return bound;
}

} // namespace txcore
