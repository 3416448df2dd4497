#pragma once
// What the math script panel adds to its code editor, without the window:
// the keyword lists of the "korrmath" lexer, completion of channel names,
// unit IDs and function and constant names, call tips of the function whose
// argument list the caret is in, error marks and hover texts.
//
// The panel implements MathScriptEditor over its code editor and forwards
// the editor's events to the model. Positions are UTF-16 code units of the
// text, as the math parser counts them, so that compile errors can be
// marked as they are reported.
//
// Main thread only. The provider is not owned: it outlives the model or is
// set to none before it goes.
#include "analysis/logs/MathInfo.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lumo {

class MathInfoProvider;

// A note on a range of the text: a position p lies in it when
// start <= p < start + length.
struct ScriptMark
{
    std::int32_t start = 0;
    std::int32_t length = 0;
    korr::String text;

    bool contains(std::int32_t position) const
    {
        return position >= start && std::int64_t(position) < std::int64_t(start) + length;
    }
};

// The values are fixed.
enum class CompletionKind : std::int32_t
{
    None = 0,
    ChannelName = 1,
    Unit = 2,
    Identifier = 3,
};

struct CompletionContext
{
    CompletionKind kind = CompletionKind::None;
    std::int32_t wordStart = 0;
};

// What the text before `caret` asks to complete: scanning backwards over
// white space, letters, '_' and ':' up to an opening '[' (a unit), a quote
// that opens a name (an even number of quotes before it, those in comments
// counted too) or the start of a word; a digit or any other character
// stops. Starts from `initial` (Identifier for an explicit request).
CompletionContext mathCompletionContext(std::u16string_view text, std::int32_t caret,
                                        CompletionKind initial);
// The word of a context, read forwards from its start.
std::u16string mathCompletionWord(std::u16string_view text, const CompletionContext& context);
// The name of the function whose argument list holds the caret, or none.
std::optional<std::u16string> mathCallTipName(std::u16string_view text, std::int32_t caret);
// The signature and help of every enabled function of that name, in model
// order; empty without information.
korr::String mathCallTipText(const MathInfo* info, const korr::String& name);

using MathScriptNameList = korr::DequeModel<korr::String, korr::FieldTraits<korr::String>>;

// The code editor as the model drives it.
class MathScriptEditor
{
public:
    virtual ~MathScriptEditor() = default;

    virtual korr::String text() const = 0;
    virtual std::int32_t caretPosition() const = 0;
    virtual void setCaretPosition(std::int32_t position) = 0;
    // Replaces [start, end) by the text; the caret is not moved.
    virtual void replaceText(std::int32_t start, std::int32_t end, const korr::String& text) = 0;

    // Keyword list 0, 1 or 2 of the lexer, then a restyle of the whole text.
    virtual void setKeywords(int list, const korr::String& words) = 0;
    virtual void restyle() = 0;

    // The completion popup for the word from wordStart to the caret,
    // filtered by that word.
    virtual void showCompletion(std::int32_t wordStart, MathScriptNameList& list) = 0;
    virtual bool isCompletionShown() const = 0;
    // The list the popup shows, or null.
    virtual const MathScriptNameList* completionList() const = 0;
    // The text of the popup's current row; none without one.
    virtual std::optional<korr::String> currentCompletion() const = 0;
    virtual void hideCompletion() = 0;

    virtual void showCallTip(std::int32_t position, const korr::String& text) = 0;
    virtual void hideCallTip() = 0;

    // The error indicator: cleared over the whole text, filled over a range.
    virtual void clearErrorIndicator() = 0;
    virtual void fillErrorIndicator(std::int32_t start, std::int32_t length) = 0;
};

class MathScriptPanelModel : public korr::GuardedObject
{
public:
    explicit MathScriptPanelModel(MathScriptEditor& editor);
    ~MathScriptPanelModel() override;
    MathScriptPanelModel(const MathScriptPanelModel&) = delete;
    MathScriptPanelModel& operator=(const MathScriptPanelModel&) = delete;

    // Follows the new provider's changes (none: no keywords, no
    // completion), then refreshes the keywords once.
    void setMathInfoProvider(MathInfoProvider* provider);
    MathInfoProvider* mathInfoProvider() const { return provider_; }
    const MathInfoPtr& mathInfo() const { return mathInfo_; }

    // Takes the provider's current information and hands the keyword lists
    // to the editor; emits keywordsRefreshed.
    void refreshKeywords();
    const korr::String& keywords(int list) const;

    // ---- Editor events ----
    // After the editor inserted a typed character.
    void characterAdded(char32_t ch);
    // A key press: true when the model consumed it (Ctrl+Space).
    bool keyDown(int keyCode, bool control);
    // The completion popup reports a chosen row.
    void completionChosen(const MathScriptNameList* list, const korr::String& row);
    void updateCompletion(bool isExplicit);
    // Also on every caret move.
    void updateCallTip();
    // The mouse rests at that position (none: not over text).
    void dwellStart(std::optional<std::int32_t> position);
    void dwellEnd();

    // ---- Marks ----
    void clearErrors();
    // After every mark that starts at or before it.
    void addError(std::int32_t start, std::int32_t length, const korr::String& text);
    void clearAnnotations() { annotations_.clear(); }
    void addAnnotation(std::int32_t start, std::int32_t length, const korr::String& text);
    const std::vector<ScriptMark>& errors() const { return errors_; }
    const std::vector<ScriptMark>& annotations() const { return annotations_; }
    // The first error's text at the position, then the first annotation's,
    // an empty line between them.
    korr::String hoverText(std::int32_t position) const;

    MathScriptNameList& channelNames() { return channelNames_; }
    MathScriptNameList& unitNames() { return unitNames_; }
    MathScriptNameList& identifiers() { return identifiers_; }

    korr::Signal<> keywordsRefreshed;

private:
    void fillUnitNames(std::u16string_view text, const CompletionContext& context);
    void redrawErrors();
    void indentNewLine();

    MathScriptEditor& editor_;
    MathInfoProvider* provider_ = nullptr;
    korr::SignalConnectionTemporary providerConnection_;
    MathInfoPtr mathInfo_;
    korr::String keywords_[3];
    MathScriptNameList channelNames_;
    MathScriptNameList unitNames_;
    MathScriptNameList identifiers_;
    std::int32_t completionWordStart_ = 0;
    std::vector<ScriptMark> errors_;
    std::vector<ScriptMark> annotations_;
};

} // namespace lumo
