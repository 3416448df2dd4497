#include "app/frame/FrameCatalogueHost.h"

#include "app/calibration_tools/EditMetaObjectVisitor.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/frame/MainDocumentPanel.h"
#include "app/session/Session.h"
#include "app/views/IWorkPage.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"

#include <utility>

namespace txcore {

CommandId catalogueDialogCommand(CatalogueDialog dialog)
{
    switch (dialog) {
    case CatalogueDialog::CreateFunctionObject:
        return cmd::createFunctionObject;
    case CatalogueDialog::CreateUserLogMap:
        return cmd::createUserLogMap;
    case CatalogueDialog::ManageUserObjects:
        break;
    }
    return cmd::manageUserObjects;
}

CatalogueCommandText frameCommandText(AppMainFrame* frame, CatalogueEditCommand command)
{
    CommandId id = cmd::editCut;
    switch (command) {
    case CatalogueEditCommand::Cut:
        break;
    case CatalogueEditCommand::Copy:
        id = cmd::editCopy;
        break;
    case CatalogueEditCommand::Paste:
        id = cmd::editPaste;
        break;
    case CatalogueEditCommand::Delete:
        id = cmd::editDelete;
        break;
    }
    korr::gui::wx::Action* action =
        frame && frame->actions() ? frame->actions()->find(id) : nullptr;
    if (!action)
        return {};
    // The label as the menu shows it (mnemonic kept), without the shortcut
    // that may follow a tab.
    korr::String label = action->label();
    const std::wstring text = label.toStdWString();
    if (const auto tab = text.find(L'\t'); tab != std::wstring::npos)
        label = korr::String(text.substr(0, tab));
    return {label, action->shortcutText()};
}

ViewCatalogueHost makeFrameCatalogueHost(std::function<AppMainFrame*()> frame)
{
    ViewCatalogueHost::FrameCommands commands;
    commands.text = [frame](CatalogueEditCommand command) {
        return frameCommandText(frame(), command);
    };
    commands.hasDialog = [](CatalogueDialog dialog) {
        const CommandId command = catalogueDialogCommand(dialog);
        return dialog == CatalogueDialog::ManageUserObjects ? AppMainFrame::hasWindow(command)
                                                            : AppMainFrame::hasDialog(command);
    };
    commands.openDialog = [frame](CatalogueDialog dialog) {
        AppMainFrame* main = frame();
        if (!main)
            return;
        const CommandId command = catalogueDialogCommand(dialog);
        if (dialog == CatalogueDialog::ManageUserObjects)
            (void)main->showCommandWindow(command);
        else
            (void)main->runCommandDialog(command);
    };
    commands.canEditObject = [](const vellora::MetaObject* object) {
        return korr::hasUserObjectEditor(object);
    };
    commands.editObject = [](vellora::MetaObject* object) { return korr::editUserObject(object); };
    const auto panel = [frame]() -> MainDocumentPanel* {
        AppMainFrame* main = frame();
        return main ? main->documentPanel() : nullptr;
    };
    commands.documentLocked = [panel] {
        MainDocumentPanel* area = panel();
        return area && area->isLocked();
    };
    commands.newTab = [panel](const korr::String& title, const korr::String& icon) -> IWorkPage* {
        MainDocumentPanel* area = panel();
        // Made the current tab at once: views are placed by the size of
        // the page they go on, and a hidden page has none.
        return area ? area->createWorkPage(title, korr::gui::wx::loadIcon(icon.toUtf8()), true,
                                           false)
                    : nullptr;
    };
    commands.showPage = [panel](IWorkPage* page) {
        MainDocumentPanel* area = panel();
        if (area && page && page->pageWindow())
            area->selectPage(korr::gui::wx::TabPage::ofWindow(page->pageWindow()));
    };
    commands.documentArea = [panel]() -> wxWindow* { return panel(); };
    return ViewCatalogueHost(
        [frame]() -> IWorkPage* {
            AppMainFrame* main = frame();
            return main && main->documentPanel() ? main->documentPanel()->currentWorkPage()
                                                 : nullptr;
        },
        [frame]() -> korr::ISession* {
            AppMainFrame* main = frame();
            return main ? main->session() : nullptr;
        },
        std::move(commands));
}

} // namespace txcore
