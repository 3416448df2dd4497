#pragma once
// The notes pads of the workspace. NotesViewBase is a free-text pad, window
// name "NotesView", whose editor (a rich text field named "text") either
// keeps its own text or edits the notes of the calibration of the session's
// ECU. NotesView, the "Notes" view a user puts on a page, offers the choice
// as the property "Edit Calibration Notes" and stores its own text with the
// page layout (element "text"). CalibrationNotesPanel, the "Calibration
// Notes" tool window, always edits the calibration notes and exists once.
//
// In calibration mode the pad follows the ECU: a new calibration binds the
// pad to it (its notes replace the text), a change of the bound notes
// replaces the text, and typing stores the text as the notes and marks the
// calibration as changed in the ECU mediator. Replacing the text from the
// calibration never writes it back. Without session, ECU or calibration the
// pad stays empty and nothing typed is stored anywhere.
//
// The editor's font is the "Font Size" property (0: the GUI font's size),
// never smaller than the user setting "font/min_pt_size".
//
// Main thread only.
#include "app/scripting/ViewKindScripting.h"
#include "app/views/AppViewPanel.h"
#include "core/foundation/signals/Signal.h"

namespace korr::gui::wx {
class RichTextEdit;
}

namespace vellora {
class Calibration;
class Ecu;
} // namespace vellora

class EcuMediator;

namespace txcore {

class NotesViewBase : public AppViewPanel
{
public:
    explicit NotesViewBase(wxWindow* parent);
    ~NotesViewBase() override;

    korr::gui::wx::RichTextEdit* editor() const { return editor_; }
    korr::String text() const;
    void setText(const korr::String& text);

    bool editCalibrationNotes() const { return editCalibrationNotes_; }
    // On: binds to the calibration afresh; off: drops the binding and
    // empties the editor.
    void setEditCalibrationNotes(bool on);

    // 0 stands for the GUI font's size.
    double fontSize() const { return fontSize_; }
    void setFontSize(double points);
    // The point size the editor's font gets.
    double effectiveFontSize() const;

    // The calibration whose notes are bound, or null.
    vellora::Calibration* boundCalibration() const;
    // Stores the editor's text as the bound calibration's notes when they
    // differ, marking the calibration as changed.
    void storeNotes();

    // ---- AppView
    void defineProperties(korr::PropertyModel& model) override;
    void setSession(IViewSession* session) override;
    void collectObjects(ViewObjectList& list) override {}
    void setPageBackground(const wxColour& colour) override {}
    void selectAll() override;
    void selectNone() override;
    void cut() override;
    void copy() override;
    void paste() override;
    bool deleteSelection() override;
    void onSettingsChanged(wxEvent& event) override;
    korr::gui::wx::Icon icon() override;
    void setToolTip(const korr::String& text) override;

protected:
    // The text was changed by the user (not by loading).
    virtual void onTextChanged();
    // The appearance category with the font size.
    void defineFontProperty(korr::PropertyModel& model);

private:
    void bind();
    void load();
    void unbind();
    void applyFont();
    vellora::Ecu* sessionEcu() const;
    EcuMediator* sessionMediator() const;

    korr::gui::wx::RichTextEdit* editor_ = nullptr;
    // To the ECU's calibration reset and to the bound calibration's notes.
    korr::SignalConnectionTemporary calibrationChanged_;
    korr::SignalConnectionTemporary notesChanged_;
    bool editCalibrationNotes_ = false;
    bool loading_ = false;
    double fontSize_ = 0.0;
    // Valid while notesChanged_ still has its signal: the calibration's
    // signal dies with it.
    vellora::Calibration* bound_ = nullptr;
};

// Scripts see a notes pad as a `Notes` object whose `text` is the editor's.
class NotesView : public NotesViewBase, public INotesScriptView
{
public:
    explicit NotesView(wxWindow* parent);

    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
    IViewScriptTemplate* scriptTemplate(IViewScriptContext& context) override;

    // ---- INotesScriptView
    korr::String scriptText() override { return text(); }
    void setScriptText(const korr::String& text) override { setText(text); }
};

class CalibrationNotesPanel : public NotesViewBase
{
public:
    explicit CalibrationNotesPanel(wxWindow* parent);

    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;
};

} // namespace txcore
