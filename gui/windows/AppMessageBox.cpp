#include "gui/windows/AppMessageBox.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace korr::gui::wx {
namespace {

thread_local int silentDepth = 0;

String& lastMessageText()
{
    static String text;
    return text;
}

} // namespace

SilentScope::SilentScope()
{
    ++silentDepth;
}

SilentScope::~SilentScope()
{
    --silentDepth;
}

bool SilentScope::active()
{
    return silentDepth > 0;
}

int appMessageBox(const String& text, long flags, wxWindow* parent)
{
    if (SilentScope::active()) {
        lastMessageText() = text;
        return wxCANCEL;
    }
    const wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    return wxMessageBox(text, caption, flags | wxICON_ERROR, parent);
}

const String& lastMessage()
{
    return lastMessageText();
}

void clearLastMessage()
{
    lastMessageText() = String();
}

} // namespace korr::gui::wx
