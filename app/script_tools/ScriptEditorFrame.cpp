/*
 * Keeps at most one registered editor window for a script owner, in a process-wide map that open()
 * and find() consult. A frame enters the map at the end of its construction and leaves it through
 * unregister, on close, on the owner's end or in the destructor, whichever comes first. Text comes
 * in from the owner in the constructor and in onScriptChanged, and goes back through setScript in
 * onApply and onClear. The owner is held by a guarded pointer, so each action tests it first.
 */
#include "app/script_tools/ScriptEditorFrame.h"

#include "app/script_tools/CodeEditor.h"
#include "app/script_tools/ExternalScriptEditor.h"
#include "app/scripting/IScriptable.h"
#include "core/runtime/process/CodeEditor.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/windows/AppMessageBox.h"

#include <map>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace txcore {

namespace {

// One live frame per scriptable; the frame removes itself when it goes.
std::map<IScriptable*, wxWeakRef<ScriptEditorFrame>>& registry()
{
    static std::map<IScriptable*, wxWeakRef<ScriptEditorFrame>> frames;
    return frames;
}

} // namespace

korr::String scriptSummary(const korr::String& text)
{
    if (text.empty())
        return {};
    // A single '\n' is enough, even at the end: "x = 1" is shown as it is, "x = 1\n" as
    // "{Script}".
    if (text.toUtf8().find('\n') == std::string::npos)
        return text;
    return korr::translate("{Script}");
}

ScriptEditorFrame::ScriptEditorFrame(wxWindow* parent, IScriptable* owner)
    : Frame(parent, owner ? wxString(owner->scriptTitle()) : wxString(korr::translate("Script")),
            wxDEFAULT_FRAME_STYLE, wxID_ANY),
      owner_(owner)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    editor_ = new CodeEditor(this);
    clear_ = new korr::gui::wx::Button(this, korr::gui::wx::loadIcon("delete.png"),
                                       korr::translate("Clear"));
    // Without a path the pointer stays null, and the layout and the connection below both test it.
    if (!korr::codeEditorPath().empty())
        editInCode_ = new korr::gui::wx::Button(this, korr::gui::wx::loadIcon("script.png"),
                                                korr::translate("Edit in VS Code"));
    apply_ = new korr::gui::wx::Button(this, korr::translate("&Apply"));
    close_ = new korr::gui::wx::Button(this, korr::translate("&Close"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const int centred = wxALIGN_CENTER_VERTICAL;
    buttons->Add(clear_, 0, centred | wxALL, 5);
    if (editInCode_)
        buttons->Add(editInCode_, 0, centred | wxALL, 5);
    buttons->AddStretchSpacer(1);
    buttons->Add(apply_, 0, centred | wxALL, 5);
    buttons->Add(close_, 0, centred | wxTOP | wxRIGHT | wxBOTTOM, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(editor_, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND);
    SetSizer(column);

    clear_->clicked.connect(this, [this] { onClear(); });
    apply_->clicked.connect(this, [this] { onApply(); });
    close_->clicked.connect(this, [this] { onClose(); });
    if (editInCode_)
        editInCode_->clicked.connect(this, [this] { onEditInCode(); });
    editor_->setFocus();
    // A closed frame is no longer the owner's, though it goes only later.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        unregister();
        // Lets the close event go on to the base class's handling.
        event.Skip();
    });
    if (owner) {
        owner->destroyed.connect(this, [this] { onScriptDestroyed(); });
        owner->changed.connect(this, [this] { onScriptChanged(); });
    }

    SetSize(korr::gui::wx::scaleByDpi(this, 550, 650));
    Centre(wxBOTH);
    editor_->setScriptable(owner);
    if (owner) {
        const korr::String script = owner->script();
        // The default script is only a starting text in the editor; the owner receives it when
        // Apply or Close is used.
        editor_->setText(script.empty() ? owner->defaultScript() : script);
    }

    if (owner) {
        // The plain address is kept beside owner_ because the guarded pointer can already be null
        // when the map entry has to be found and erased.
        registeredOwner_ = owner;
        registry()[owner] = this;
    }
    settings_.push_back(korr::gui::wx::GeometrySetting(korr::String("ScriptEditorFrame"), this));
    // Loaded after the default size and centring, so that stored geometry replaces them.
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.load(*user);
}

ScriptEditorFrame::~ScriptEditorFrame()
{
    if (korr::ISettings* user = korr::installedUserSettings())
        settings_.save(*user);
    // The geometry setting was given this window, so it goes while the window still exists.
    settings_.clear();
    unregister();
}

// May be called repeatedly: the first call clears registeredOwner_ and later ones return at once.
void ScriptEditorFrame::unregister()
{
    if (!registeredOwner_)
        return;
    auto& frames = registry();
    const auto it = frames.find(registeredOwner_);
    // Another frame made for the same owner may have replaced this entry; it is erased only if it
    // is this frame's or its window is already gone.
    if (it != frames.end() && (!it->second || it->second.get() == this))
        frames.erase(it);
    registeredOwner_ = nullptr;
}

ScriptEditorFrame* ScriptEditorFrame::find(IScriptable* owner)
{
    auto& frames = registry();
    const auto it = frames.find(owner);
    if (it == frames.end())
        return nullptr;
    // An entry can outlive its use in three ways: the weak reference is empty, the window is being
    // deleted, or it waits in wxPendingDelete. Each counts as no frame, so open() makes a new one.
    if (!it->second || it->second->IsBeingDeleted() || wxPendingDelete.Member(it->second.get())) {
        frames.erase(it);
        return nullptr;
    }
    return it->second.get();
}

ScriptEditorFrame* ScriptEditorFrame::open(IScriptable* owner)
{
    ScriptEditorFrame* frame = find(owner);
    if (!frame)
        frame = new ScriptEditorFrame(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, owner);
    frame->Show();
    frame->Raise();
    return frame;
}

void ScriptEditorFrame::onApply()
{
    if (IScriptable* owner = owner_.get())
        owner->setScript(editor_->text());
}

void ScriptEditorFrame::onClose()
{
    onApply();
    Close();
}

void ScriptEditorFrame::onClear()
{
    // The editor is emptied before the owner, so if the owner announces the change,
    // onScriptChanged finds both texts equal.
    editor_->setText(korr::String());
    if (IScriptable* owner = owner_.get())
        owner->setScript(korr::String());
    Close();
}

void ScriptEditorFrame::onScriptChanged()
{
    IScriptable* owner = owner_.get();
    if (!owner)
        return;
    const korr::String script = owner->script();
    // Text applied from this window can come back as the owner's change; being equal, it does not
    // reset the editor.
    if (script != editor_->text())
        editor_->setText(script);
}

void ScriptEditorFrame::onScriptDestroyed()
{
    // Destroy may delete the window only later, while the map must drop the ended owner's address
    // now.
    unregister();
    Destroy();
}

void ScriptEditorFrame::onEditInCode()
{
    IScriptable* owner = owner_.get();
    if (!owner)
        return;
    // Making the script's file and starting the outside editor can both throw; the message is
    // shown over this frame, which stays open.
    try {
        korr::openInCodeEditor(ExternalScriptEditor::forScript(owner).filePath(), -1, -1);
    } catch (const korr::Exception& error) {
        korr::gui::wx::AppWarningMessageBox(error.message(), wxOK, this);
    }
}

ScriptEditorButtonEdit::ScriptEditorButtonEdit(wxWindow* parent, wxWindowID id, IScriptable* owner,
                                               long style)
    : ButtonEdit(parent, korr::String(), korr::String("..."), style | wxTE_READONLY), owner_(owner)
{
    if (id != wxID_ANY)
        SetId(id);
    if (owner)
        setValue(scriptSummary(owner->script()));
    button()->clicked.connect(this, [this] { openEditor(); });
}

void ScriptEditorButtonEdit::openEditor()
{
    if (IScriptable* owner = owner_.get())
        ScriptEditorFrame::open(owner);
}

} // namespace txcore
