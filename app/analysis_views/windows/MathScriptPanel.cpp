/*
 * Connects a styled text editor to the MathScriptPanelModel, which decides about completion, call
 * tips and error marks. Editor events go to the model, and the model acts back on the editor
 * through this panel's methods. The model and the lexer count in UTF-16 units while the editor
 * counts in UTF-8 bytes, so positions are converted on each crossing by the two functions below.
 * shownList_ is the name list behind the open completion and is null when none is open.
 */
#include "app/analysis_views/windows/MathScriptPanel.h"

#include "analysis/math/MathScriptLexer.h"
#include "gui/controls/AutoCompleteHandler.h"
#include "gui/controls/ContainerLexing.h"
#include "gui/graphics/SystemColours.h"

#include <algorithm>
#include <wx/sizer.h>

namespace lumo {

namespace {

bool isContinuation(unsigned char byte)
{
    // Continuation bytes have the form 10xxxxxx. In "°", stored as C2 B0, B0 is one and C2 is not.
    return (byte & 0xC0) == 0x80;
}

// UTF-16 units of the UTF-8 character that starts with `lead`.
int unitsOfLead(unsigned char lead)
{
    // A lead byte from F0 up starts a four-byte character, which needs a surrogate pair in UTF-16;
    // shorter ones fit in one unit.
    return lead >= 0xF0 ? 2 : 1;
}

} // namespace

// Walks whole characters until the units are used up. In "a°b" (bytes 61 C2 B0 62) position 2
// gives byte 3, the start of "b". A negative position gives 0, and one past the end gives the
// size.
int bytePositionOfUtf16(std::string_view utf8, std::int32_t position)
{
    std::size_t byte = 0;
    std::int32_t units = 0;
    while (byte < utf8.size() && units < position) {
        const unsigned char lead = static_cast<unsigned char>(utf8[byte]);
        const int width = unitsOfLead(lead);
        // A position between the two units of a surrogate pair falls back to the start of that
        // character, so the result never splits it.
        if (units + width > position)
            break;
        units += width;
        ++byte;
        while (byte < utf8.size() && isContinuation(static_cast<unsigned char>(utf8[byte])))
            ++byte;
    }
    return int(byte);
}

std::int32_t utf16PositionOfByte(std::string_view utf8, int position)
{
    // Positions outside the text are clamped to its ends. A character counts as soon as its lead
    // byte lies before the end: in "a°b", bytes 2 and 3 both give 2 units.
    const std::size_t end = std::size_t(std::clamp<int>(position, 0, int(utf8.size())));
    std::int32_t units = 0;
    for (std::size_t byte = 0; byte < end; ++byte) {
        const unsigned char ch = static_cast<unsigned char>(utf8[byte]);
        if (!isContinuation(ch))
            units += unitsOfLead(ch);
    }
    return units;
}

MathScriptPanel::MathScriptPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    editor_ = new korr::gui::wx::CodeEditor(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor_, 1, wxEXPAND);
    SetSizer(sizer);
    korr::gui::wx::styleByContainer(
        *editor_, [this](std::string_view text, std::size_t start, std::size_t length, int) {
            return styleBytes(text, start, length);
        });
    applyStyleColours();
    editor_->Bind(wxEVT_STC_CHARADDED, &MathScriptPanel::onCharAdded, this);
    editor_->Bind(wxEVT_STC_DWELLSTART, &MathScriptPanel::onDwellStart, this);
    editor_->Bind(wxEVT_STC_DWELLEND, &MathScriptPanel::onDwellEnd, this);
    editor_->Bind(wxEVT_STC_UPDATEUI, &MathScriptPanel::onUpdateUi, this);
    editor_->Bind(wxEVT_KEY_DOWN, &MathScriptPanel::onKeyDown, this);
    editor_->completionHandler().accepted.connect(this, [this](const korr::ModelIndex& index) {
        // Rows can be chosen only from the list that is open now; a late or out-of-range index is
        // ignored.
        MathScriptNameList* list = shownList_;
        if (!list || index.row() < 0 || std::size_t(index.row()) >= list->items().size())
            return;
        const korr::String row = list->items()[std::size_t(index.row())];
        model_->completionChosen(list, row);
    });
    // Opening a list may close the one before it. That signal arrives inside showCompletion and
    // must not clear the list just set there.
    editor_->completionClosed.connect(this, [this] {
        if (!inCompletionCall_)
            shownList_ = nullptr;
    });
    // Made last, since it is given this panel and works on the editor through it.
    model_ = std::make_unique<MathScriptPanelModel>(*this);
}

MathScriptPanel::~MathScriptPanel()
{
    // Released here, while the editor still exists; the base class destroys the child windows
    // later.
    model_.reset();
}

void MathScriptPanel::applyStyleColours()
{
    const korr::gui::wx::CodeEditorPalette& palette = editor_->colours().active;
    const wxColour background = korr::gui::wx::toColour(palette[mathScriptBackgroundEntry]);
    for (int style = 0; style < mathScriptStyleCount; ++style) {
        const int entry = mathScriptForegroundEntry(MathScriptStyle(style));
        editor_->StyleSetForeground(style, korr::gui::wx::toColour(palette[std::size_t(entry)]));
        editor_->StyleSetBackground(style, background);
    }
    editor_->StyleSetBold(int(MathScriptStyle::FunctionName), true);
}

void MathScriptPanel::useDarkPalette(bool dark)
{
    // The colours have to be set first, as applyStyleColours reads the editor's active palette.
    editor_->setColours(korr::gui::wx::CodeEditorColours::standard(dark));
    applyStyleColours();
    restyle();
    editor_->Refresh();
}

std::string MathScriptPanel::raw() const
{
    // The length comes from the buffer, so a null character in the text does not cut it short.
    const wxCharBuffer buffer = editor_->GetTextRaw();
    return std::string(buffer.data(), buffer.length());
}

std::vector<std::uint8_t> MathScriptPanel::styleBytes(std::string_view text, std::size_t start,
                                                      std::size_t length) const
{
    // The lexer reads the whole text as UTF-16; every byte of a character
    // takes the style of its first unit.
    const std::u16string units = korr::String::fromUtf8(text).toUtf16();
    const MathScriptLexer lexer(keywords_[0], keywords_[1], keywords_[2]);
    const std::vector<MathScriptStyle> styles = lexer.style(units);
    std::vector<std::uint8_t> out;
    out.reserve(length);
    std::size_t unit = 0;
    std::uint8_t current = 0;
    // Counts from byte 0 even when start is later, because the unit index depends on all the
    // characters before it. For "a°b" with start 1 and length 2, both bytes of "°" get the style
    // of unit 1. The result is shorter than length when the text ends first.
    for (std::size_t byte = 0; byte < start + length && byte < text.size(); ++byte) {
        const unsigned char ch = static_cast<unsigned char>(text[byte]);
        if (!isContinuation(ch)) {
            current = unit < styles.size() ? std::uint8_t(styles[unit]) : 0;
            unit += std::size_t(unitsOfLead(ch));
        }
        if (byte >= start)
            out.push_back(current);
    }
    return out;
}

void MathScriptPanel::setScript(const korr::String& script)
{
    editor_->SetText(wxString(script));
    // Otherwise undo could bring back the text from before the script was set.
    editor_->EmptyUndoBuffer();
}

void MathScriptPanel::onCharAdded(wxStyledTextEvent& event)
{
    model_->characterAdded(char32_t(event.GetKey()));
    event.Skip();
}

void MathScriptPanel::onDwellStart(wxStyledTextEvent& event)
{
    // Gives -1 when the pointer is not close to a character; the model then hears of a dwell
    // without a position.
    const int byte = editor_->PositionFromPointClose(event.GetX(), event.GetY());
    if (byte < 0) {
        model_->dwellStart(std::nullopt);
        return;
    }
    model_->dwellStart(utf16PositionOfByte(raw(), byte));
}

void MathScriptPanel::onDwellEnd(wxStyledTextEvent&)
{
    model_->dwellEnd();
}

void MathScriptPanel::onUpdateUi(wxStyledTextEvent& event)
{
    // Scrolling also raises this event but leaves the call tip alone.
    if (event.GetUpdated() & (wxSTC_UPDATE_SELECTION | wxSTC_UPDATE_CONTENT))
        model_->updateCallTip();
    event.Skip();
}

void MathScriptPanel::onKeyDown(wxKeyEvent& event)
{
    // A key the model has used is not skipped, so the editor does not act on it as well.
    if (model_->keyDown(event.GetKeyCode(), event.ControlDown()))
        return;
    event.Skip();
}

korr::String MathScriptPanel::text() const
{
    return korr::String(editor_->GetText());
}

std::int32_t MathScriptPanel::caretPosition() const
{
    return utf16PositionOfByte(raw(), editor_->GetCurrentPos());
}

void MathScriptPanel::setCaretPosition(std::int32_t position)
{
    editor_->SetEmptySelection(bytePositionOfUtf16(raw(), position));
}

void MathScriptPanel::replaceText(std::int32_t start, std::int32_t end, const korr::String& text)
{
    const std::string bytes = raw();
    const int from = bytePositionOfUtf16(bytes, start);
    // Both ends are converted from the same text before it changes. An end before the start makes
    // an empty range, which turns the replacement into an insertion.
    const int to = std::max(from, bytePositionOfUtf16(bytes, end));
    const int caret = editor_->GetCurrentPos();
    editor_->SetTargetStart(from);
    editor_->SetTargetEnd(to);
    editor_->ReplaceTarget(wxString(text));
    // The caret stays where it was.
    editor_->SetEmptySelection(std::min(caret, editor_->GetTextLength()));
}

void MathScriptPanel::setKeywords(int list, const korr::String& words)
{
    // Other list numbers are ignored. The words take effect at the next styling, so text already
    // coloured needs restyle().
    if (list >= 0 && list < 3)
        keywords_[list] = words;
}

void MathScriptPanel::restyle()
{
    editor_->ClearDocumentStyle();
    editor_->Colourise(0, -1);
}

void MathScriptPanel::showCompletion(std::int32_t wordStart, MathScriptNameList& list)
{
    // Marks the time in which a closing completion belongs to this call; see the completionClosed
    // handler.
    inCompletionCall_ = true;
    shownList_ = &list;
    editor_->completionHandler().setSourceModel(&list);
    editor_->showCompletion(bytePositionOfUtf16(raw(), wordStart));
    inCompletionCall_ = false;
    // The editor may end up showing nothing, and then the list must not be taken for an open one.
    if (!editor_->isCompletionShown())
        shownList_ = nullptr;
}

bool MathScriptPanel::isCompletionShown() const
{
    return editor_->isCompletionShown();
}

std::optional<korr::String> MathScriptPanel::currentCompletion() const
{
    if (!shownList_ || !editor_->isCompletionShown())
        return std::nullopt;
    const korr::ModelIndex index = editor_->completionHandler().currentItem();
    if (!index.isValid() || index.row() < 0 ||
        std::size_t(index.row()) >= shownList_->items().size())
        return std::nullopt;
    return shownList_->items()[std::size_t(index.row())];
}

void MathScriptPanel::hideCompletion()
{
    // The list is forgotten here as well, without relying on the closed signal.
    editor_->hideCompletion();
    shownList_ = nullptr;
}

void MathScriptPanel::showCallTip(std::int32_t position, const korr::String& text)
{
    editor_->showCallTip(text, bytePositionOfUtf16(raw(), position), true);
}

void MathScriptPanel::hideCallTip()
{
    editor_->hideCallTip();
}

void MathScriptPanel::clearErrorIndicator()
{
    editor_->SetIndicatorCurrent(0);
    editor_->IndicatorClearRange(0, editor_->GetTextLength());
}

void MathScriptPanel::fillErrorIndicator(std::int32_t start, std::int32_t length)
{
    const std::string bytes = raw();
    const int from = bytePositionOfUtf16(bytes, start);
    // The end is converted on its own because units and bytes differ: in "a°b", start 1 and length
    // 1 give bytes 1 to 3, so two bytes are filled. A negative length counts as 0 and fills
    // nothing.
    const int to = bytePositionOfUtf16(bytes, start + std::max<std::int32_t>(length, 0));
    editor_->SetIndicatorCurrent(0);
    if (to > from)
        editor_->IndicatorFillRange(from, to - from);
}

} // namespace lumo
