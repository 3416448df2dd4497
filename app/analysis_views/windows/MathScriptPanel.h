#pragma once
// lumo::MathScriptPanel: a math script in the toolkit's code editor with the
// aids of lumo::MathScriptPanelModel: the "korrmath" colouring (container
// lexing with lumo::MathScriptLexer, the editor registers no lexer by name),
// completion of channel names, units and identifiers, call tips of the
// function around the caret and of the marks under the resting pointer, and
// the error marks (indicator 0, the palette's error colour).
//
// The model counts UTF-16 code units, the editor bytes of UTF-8 text: every
// position is converted here, at the MathScriptEditor interface.
//
// Main thread only.
#include "analysis/math/MathScriptPanelModel.h"
#include "core/foundation/base/GuardedObject.h"
#include "gui/controls/CodeEditor.h"

#include <memory>
#include <string_view>
#include <wx/panel.h>

namespace lumo {

// A UTF-16 position of a UTF-8 text as a byte position, and back; both
// clamp to the text, a position inside a character goes to its start.
int bytePositionOfUtf16(std::string_view utf8, std::int32_t position);
std::int32_t utf16PositionOfByte(std::string_view utf8, int position);

class MathScriptPanel : public wxPanel, public korr::GuardedObject, public MathScriptEditor
{
public:
    explicit MathScriptPanel(wxWindow* parent);
    ~MathScriptPanel() override;

    korr::gui::wx::CodeEditor& editor() const { return *editor_; }
    MathScriptPanelModel& model() { return *model_; }

    // The editor's light or dark palette, the styles coloured from it.
    void useDarkPalette(bool dark);

    korr::String script() const { return text(); }
    void setScript(const korr::String& script);

    // The error and note ranges (UTF-16 positions of the script).
    void clearErrorRanges() { model_->clearErrors(); }
    void addErrorRange(std::int32_t start, std::int32_t length, const korr::String& text)
    {
        model_->addError(start, length, text);
    }
    void clearNoteRanges() { model_->clearAnnotations(); }
    void addNoteRange(std::int32_t start, std::int32_t length, const korr::String& text)
    {
        model_->addAnnotation(start, length, text);
    }

    // Handlers, public for the tests that drive them.
    void onCharAdded(wxStyledTextEvent& event);
    void onDwellStart(wxStyledTextEvent& event);
    void onDwellEnd(wxStyledTextEvent& event);
    void onUpdateUi(wxStyledTextEvent& event);
    void onKeyDown(wxKeyEvent& event);

    // ---- MathScriptEditor ----
    korr::String text() const override;
    std::int32_t caretPosition() const override;
    void setCaretPosition(std::int32_t position) override;
    void replaceText(std::int32_t start, std::int32_t end, const korr::String& text) override;
    void setKeywords(int list, const korr::String& words) override;
    void restyle() override;
    void showCompletion(std::int32_t wordStart, MathScriptNameList& list) override;
    bool isCompletionShown() const override;
    const MathScriptNameList* completionList() const override { return shownList_; }
    std::optional<korr::String> currentCompletion() const override;
    void hideCompletion() override;
    void showCallTip(std::int32_t position, const korr::String& text) override;
    void hideCallTip() override;
    void clearErrorIndicator() override;
    void fillErrorIndicator(std::int32_t start, std::int32_t length) override;

private:
    std::vector<std::uint8_t> styleBytes(std::string_view text, std::size_t start,
                                         std::size_t length) const;
    void applyStyleColours();
    std::string raw() const;

    korr::gui::wx::CodeEditor* editor_ = nullptr;
    std::unique_ptr<MathScriptPanelModel> model_;
    korr::String keywords_[3];
    MathScriptNameList* shownList_ = nullptr;
    bool inCompletionCall_ = false;
};

} // namespace lumo
