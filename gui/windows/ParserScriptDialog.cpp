#include "gui/windows/ParserScriptDialog.h"

#include "core/foundation/base/GuardedObject.h"
#include "core/models/properties/SettingsProperty.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/GeometrySetting.h"

#include <algorithm>
#include <map>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stc/stc.h>

namespace korr::gui::wx {

namespace {

std::map<String, GuardedPtr<ParserScriptDialog>>& viewers()
{
    static std::map<String, GuardedPtr<ParserScriptDialog>> map;
    return map;
}

void geometry(ParserScriptDialog* dialog, bool load)
{
    SettingsPropertyList list;
    list.push_back(GeometrySetting(ParserScriptDialog::kGeometryKey, dialog));
    try {
        load ? list.loadFromApp() : list.saveToApp();
    } catch (const Exception&) {
        // Without the application's settings the dialog keeps its place.
    }
}

} // namespace

ParserScriptDialog::ParserScriptDialog(wxWindow* parent, const String& path)
    : Dialog(parent, String(wxFileName(path).GetFullName()), kStyle, wxID_ANY), path_(path)
{
    destroyOnClose = true;
    editor_ =
        new wxStyledTextCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "stcwindow");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor_, 1, wxEXPAND);
    SetSizer(sizer);
    if (wxFileName::FileExists(path)) {
        const wxULongLong size = wxFileName::GetSize(path);
        if (size != wxInvalidSize && size.GetValue() <= kMaxSourceBytes)
            editor_->LoadFile(path);
    }
    SetSize(scaleByDpi(this, 600, 800));
    Centre(wxBOTH);
    geometry(this, true);
    configureEditor(*editor_);
}

ParserScriptDialog::~ParserScriptDialog()
{
    geometry(this, false);
    auto& map = viewers();
    const auto it = map.find(path_);
    if (it != map.end() && (!it->second.get() || it->second.get() == this))
        map.erase(it);
}

ParserScriptDialog* ParserScriptDialog::viewerFor(const String& path)
{
    auto& map = viewers();
    const auto it = map.find(path);
    ParserScriptDialog* viewer = it == map.end() ? nullptr : it->second.get();
    // A viewer closed a moment ago goes at idle time: it is no viewer to
    // show again.
    if (viewer && wxTheApp && wxTheApp->IsScheduledForDestruction(viewer))
        return nullptr;
    return viewer;
}

ParserScriptDialog* ParserScriptDialog::openScript(wxWindow* parent, const String& path)
{
    ParserScriptDialog* viewer = viewerFor(path);
    if (!viewer) {
        viewer = new ParserScriptDialog(parent, path);
        viewers()[path] = viewer;
    }
    viewer->Show();
    viewer->Raise();
    return viewer;
}

void ParserScriptDialog::moveTo(int line, int column)
{
    // Lines and columns count from 1; anything less is the first (and no
    // arithmetic on a value that may be the least int).
    editor_->GotoLine(line > 1 ? line - 1 : 0);
    const int current = editor_->GetCurrentLine();
    editor_->GotoPos(editor_->FindColumn(current, column > 1 ? column - 1 : 0));
}

void ParserScriptDialog::configureEditor(wxStyledTextCtrl& stc)
{
    stc.StyleClearAll();
    stc.SetLexer(wxSTC_LEX_CPP);

    const wxFont font(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                      wxEmptyString);
    for (int style = 0; style <= 38; ++style)
        stc.StyleSetFont(style, font);

    const wxColour red(255, 0, 0);
    stc.StyleSetForeground(wxSTC_STYLE_LINENUMBER, wxColour("DARK GREY"));
    stc.StyleSetBackground(wxSTC_STYLE_LINENUMBER, wxColour("WHITE"));
    stc.StyleSetForeground(wxSTC_STYLE_DEFAULT, wxColour("DARK GREY"));
    stc.StyleSetForeground(wxSTC_STYLE_INDENTGUIDE, wxColour("DARK GREY"));
    for (int comment :
         {wxSTC_C_COMMENT, wxSTC_C_COMMENTDOC, wxSTC_C_COMMENTLINE, wxSTC_C_COMMENTLINEDOC})
        stc.StyleSetForeground(comment, red);
    stc.StyleSetForeground(wxSTC_C_PREPROCESSOR, wxColour("GREY"));
    stc.StyleSetForeground(wxSTC_C_STRING, wxColour("FOREST GREEN"));
    stc.StyleSetForeground(wxSTC_C_STRINGEOL, wxColour("FOREST GREEN"));
    stc.StyleSetForeground(wxSTC_C_NUMBER, wxColour("PURPLE"));
    stc.StyleSetForeground(wxSTC_C_WORD, wxColour(0, 0, 255));
    stc.StyleSetForeground(wxSTC_C_OPERATOR, wxColour("GREY"));

    stc.SetMarginType(0, wxSTC_MARGIN_NUMBER);
    stc.SetMarginType(2, wxSTC_MARGIN_SYMBOL);
    stc.SetMarginMask(2, wxSTC_MASK_FOLDERS);
    stc.StyleSetBackground(2, wxColour("WHITE"));
    stc.SetMarginWidth(2, 16);
    stc.SetMarginSensitive(2, true);

    stc.SetProperty("fold", "1");
    stc.SetProperty("fold.compact", "1");
    stc.SetProperty("fold.preprocessor", "1");

    stc.SetFoldFlags(wxSTC_FOLDFLAG_LINEBEFORE_CONTRACTED | wxSTC_FOLDFLAG_LINEAFTER_CONTRACTED);
    stc.SetTabWidth(4);
    stc.SetUseTabs(false);
    stc.SetTabIndents(true);
    stc.SetBackSpaceUnIndents(true);
    stc.SetIndent(4);
    stc.SetMarginLeft(0);
    stc.SetMarginRight(0);

    stc.SetMarginWidth(0, stc.TextWidth(wxSTC_STYLE_LINENUMBER, "99999 "));
    stc.SetMarginWidth(1, 0);

    const wxColour black("BLACK");
    const wxColour white("WHITE");
    stc.MarkerDefine(wxSTC_MARKNUM_FOLDEREND, wxSTC_MARK_DOTDOTDOT, black, white);
    stc.MarkerDefine(wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARK_ARROWDOWN, black, white);
    stc.MarkerDefine(wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARK_EMPTY, black, black);
    stc.MarkerDefine(wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARK_EMPTY, black, black);
    stc.MarkerDefine(wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARK_EMPTY, black, black);
    stc.MarkerDefine(wxSTC_MARKNUM_FOLDER, wxSTC_MARK_DOTDOTDOT, black, black);
    stc.MarkerDefine(wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_ARROWDOWN, black, black);

    stc.SetKeyWords(0, "/begin /include /end");
}

} // namespace korr::gui::wx
