/*
 * Drives a math script editor: it reads the text and caret from the editor, decides what to offer,
 * and writes lists, tips, indents and error marks back through the same interface. Free functions
 * work out the context from plain UTF-16 text, and the model's methods act on the result.
 * refreshKeywords() stores the math information that completion and call tips use later, so both
 * offer nothing until a provider has supplied some. The start of the completed word is remembered
 * when a list is shown and used again when a row is accepted. Positions count UTF-16 units
 * throughout.
 */
#include "analysis/math/MathScriptPanelModel.h"

#include "analysis/logs/MathInfoProvider.h"
#include "analysis/math/MathScriptLexer.h"
#include "core/units/UnitQuantity.h"

#include <algorithm>

namespace lumo {

namespace {

bool isWhiteUnit(char16_t ch)
{
    return korr::isWhiteSpace(static_cast<wchar_t>(ch));
}

bool isDigitUnit(char16_t ch)
{
    return ch >= u'0' && ch <= u'9';
}

// A letter of a name: ASCII letters and, as for the lexer's word
// characters, every unit above 127.
bool isLetterUnit(char16_t ch)
{
    return ch > 127 || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
}

bool isBlankUnit(char16_t ch)
{
    return ch == u' ' || ch == u'\t';
}

// Brings any position into 0 to size, both included, so a caret at the end of the text stays
// valid. The comparison is done in 64 bits, so size is not narrowed before it.
std::int32_t clampPosition(std::int32_t position, std::size_t size)
{
    return std::clamp<std::int64_t>(position, 0, std::int64_t(size));
}

// Counts UTF-16 units after conversion, since caret positions use that unit and wchar_t is wider
// on some platforms.
std::int32_t length16(const korr::String& text)
{
    return static_cast<std::int32_t>(text.toUtf16().size());
}

void setSortedUnique(MathScriptNameList& list, std::vector<korr::String> names)
{
    // std::unique only drops equal neighbours, so the sort has to come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    list.items().assign(names.begin(), names.end());
    // Sent after the rows are in place, so whoever reacts to the reset reads the new ones.
    list.emitReset();
}

} // namespace

// Walks back from the caret until a unit settles what is being typed. Letters and underscores move
// wordStart; a bracket or quote puts it just behind itself. Without any of these the result is the
// initial kind with wordStart at the caret.
CompletionContext mathCompletionContext(std::u16string_view text, std::int32_t caret,
                                        CompletionKind initial)
{
    caret = clampPosition(caret, text.size());
    CompletionContext context{initial, caret};
    for (std::int32_t i = caret - 1; i >= 0; --i) {
        const char16_t ch = text[std::size_t(i)];
        // Passed over without ending the walk, because channel names may contain them. In 'Ab c
        // with the caret at 5, the walk crosses the blank, reaches the quote at 0 and yields
        // ChannelName with wordStart 1.
        if (isWhiteUnit(ch) || ch == u':')
            continue;
        if (isLetterUnit(ch) || ch == u'_') {
            context.kind = CompletionKind::Identifier;
            context.wordStart = i;
            continue;
        }
        if (ch == u'[') {
            context.kind = CompletionKind::Unit;
            context.wordStart = i + 1;
        } else if (ch == u'\'') {
            // Quotes in comments count too.
            const auto before = std::count(text.begin(), text.begin() + i, u'\'');
            // An even number of quotes before this one means it opens a name. An odd number means
            // it closes one, and the kind found so far stays.
            if (before % 2 == 0)
                context.kind = CompletionKind::ChannelName;
            context.wordStart = i + 1;
        }
        // Digits and operators end the walk as well, leaving the kind and wordStart reached so
        // far.
        break;
    }
    return context;
}

// Reads forward from wordStart, past the caret if need be, up to a quote or bracket. Whitespace
// ends the word only for identifiers, and a digit only if it comes first, so a1 is read whole
// while 1a gives an empty word.
std::u16string mathCompletionWord(std::u16string_view text, const CompletionContext& context)
{
    const bool spacesTaken =
        context.kind == CompletionKind::ChannelName || context.kind == CompletionKind::Unit;
    const std::size_t start = std::size_t(clampPosition(context.wordStart, text.size()));
    std::size_t end = start;
    for (; end < text.size(); ++end) {
        const char16_t ch = text[end];
        if (ch == u'\'' || ch == u'[' || ch == u']')
            break;
        if (isDigitUnit(ch) && end == start)
            break;
        if (isWhiteUnit(ch) && !spacesTaken)
            break;
    }
    return std::u16string(text.substr(start, end - start));
}

// Finds the function whose argument list holds the caret by walking back to the nearest
// parenthesis still open. In max(a, min(b) with the caret at 13, the closed group of min is
// skipped and the result is max.
std::optional<std::u16string> mathCallTipName(std::u16string_view text, std::int32_t caret)
{
    std::int32_t i = clampPosition(caret, text.size()) - 1;
    while (i >= 0) {
        const char16_t ch = text[std::size_t(i)];
        if (ch == u')') {
            // Back over the group this closes, nested pairs included.
            int depth = 1;
            for (--i; i >= 0 && depth > 0; --i) {
                if (text[std::size_t(i)] == u')')
                    ++depth;
                else if (text[std::size_t(i)] == u'(')
                    --depth;
            }
            if (depth > 0)
                return std::nullopt;
        } else if (ch == u']') {
            // Skips a whole unit, so parentheses inside the brackets are not counted. If no
            // opening bracket is found, i drops below zero and the outer loop ends with no name.
            while (i >= 0 && text[std::size_t(i)] != u'[')
                --i;
            --i;
        } else if (ch == u'[') {
            // A bracket met here is still open, so the caret is inside a unit and not among
            // arguments.
            return std::nullopt;
        } else if (ch == u'(') {
            std::int32_t end = i - 1;
            while (end >= 0 && isWhiteUnit(text[std::size_t(end)]))
                --end;
            std::int32_t begin = end;
            while (begin >= 0 && isMathWordChar(text[std::size_t(begin)]))
                --begin;
            // A parenthesis without a word before it only groups. The search stops there and does
            // not go on to an outer call, so sin((a gives no name.
            if (begin == end)
                return std::nullopt;
            return std::u16string(text.substr(std::size_t(begin + 1), std::size_t(end - begin)));
        } else {
            --i;
        }
    }
    return std::nullopt;
}

// Joins the signature and help of each enabled function with this name, so overloads appear
// together, a blank line apart. Null information or an unknown name gives an empty string, which
// updateCallTip() does not show.
korr::String mathCallTipText(const MathInfo* info, const korr::String& name)
{
    korr::String tip;
    if (!info)
        return tip;
    bool first = true;
    for (const MathFunctionRef& function : info->functionModel().items()) {
        if (!function || function->name != name || !function->isEnabled())
            continue;
        if (!first)
            tip += L'\n';
        first = false;
        tip += function->signature;
        tip += L'\n';
        if (!function->help.empty()) {
            tip += L'\n';
            tip += function->help;
            tip += L'\n';
        }
    }
    return tip;
}

MathScriptPanelModel::MathScriptPanelModel(MathScriptEditor& editor) : editor_(editor)
{
    // Set once here; refreshKeywords() rebuilds only lists 0 and 1 and passes this one on
    // unchanged.
    keywords_[2] = mathScriptSpecialNames;
}

MathScriptPanelModel::~MathScriptPanelModel()
{
    // The provider can outlive the model, and its signal must not call into a destroyed object.
    providerConnection_.disconnect();
}

// Null is allowed and empties the function and constant lists. The provider is kept as a plain
// pointer and read again on each refresh, so it must stay alive until it is replaced here.
void MathScriptPanelModel::setMathInfoProvider(MathInfoProvider* provider)
{
    // Cut before the new connection is made, so a change in the former provider no longer triggers
    // a refresh.
    providerConnection_.disconnect();
    providerConnection_ = korr::SignalConnectionTemporary();
    provider_ = provider;
    if (provider_)
        providerConnection_ =
            provider_->mathInfoChanged.connect(this, &MathScriptPanelModel::refreshKeywords);
    refreshKeywords();
}

const korr::String& MathScriptPanelModel::keywords(int list) const
{
    // Static because the function returns a reference, which must stay valid after an out-of-range
    // call.
    static const korr::String none;
    return list >= 0 && list < 3 ? keywords_[list] : none;
}

void MathScriptPanelModel::refreshKeywords()
{
    mathInfo_ = provider_ ? provider_->mathInfo() : MathInfoPtr();
    keywords_[0] = korr::String();
    keywords_[1] = korr::String();
    if (mathInfo_) {
        for (const MathFunctionRef& function : mathInfo_->functionModel().items())
            if (function && function->isEnabled()) {
                keywords_[0] += function->name;
                // Each word is followed by a space, the separator on which MathScriptLexer splits
                // its lists; the trailing one adds no empty word there.
                keywords_[0] += L' ';
            }
        for (const MathConstant& constant : mathInfo_->symbols()) {
            keywords_[1] += constant.name;
            keywords_[1] += L' ';
        }
    }
    for (int list = 0; list < 3; ++list)
        editor_.setKeywords(list, keywords_[list]);
    // Code run by keywordsRefreshed() may destroy this model. The guarded pointer tells whether it
    // still exists, and editor_ may only be touched if it does.
    korr::GuardedPtr<MathScriptPanelModel> self(this);
    keywordsRefreshed();
    if (self)
        editor_.restyle();
}

// An explicit request starts from Identifier, so names are offered even behind an operator.
// Otherwise the text itself must call for a list: a just typed closing quote leaves None and
// nothing opens.
void MathScriptPanelModel::updateCompletion(bool isExplicit)
{
    const std::int32_t caret = editor_.caretPosition();
    if (caret <= 0 && !isExplicit)
        return;
    const std::u16string text = editor_.text().toUtf16();
    const CompletionContext context = mathCompletionContext(
        text, caret, isExplicit ? CompletionKind::Identifier : CompletionKind::None);
    // Without information there is nothing to offer.
    if (context.kind == CompletionKind::None || !provider_ || !mathInfo_)
        return;

    // Points to one of the three member lists. Its address later tells completionChosen() and
    // characterAdded() which kind of completion is open, so a temporary list would not be
    // recognised.
    MathScriptNameList* list = nullptr;
    std::vector<korr::String> names;
    switch (context.kind) {
    case CompletionKind::ChannelName:
        for (const MathInfoChannel& channel : mathInfo_->channels())
            names.push_back(channel.name);
        setSortedUnique(channelNames_, std::move(names));
        list = &channelNames_;
        break;
    case CompletionKind::Identifier:
        for (const MathConstant& constant : mathInfo_->symbols())
            names.push_back(constant.name);
        for (const MathFunctionRef& function : mathInfo_->functionModel().items())
            if (function)
                names.push_back(function->name);
        setSortedUnique(identifiers_, std::move(names));
        list = &identifiers_;
        break;
    case CompletionKind::Unit:
        fillUnitNames(text, context);
        list = &unitNames_;
        break;
    case CompletionKind::None:
        return;
    }
    // completionChosen() replaces the text from here to the caret, so this must belong to the list
    // being shown.
    completionWordStart_ = context.wordStart;
    editor_.showCompletion(context.wordStart, *list);
}

// Narrows the units to those that fit what precedes the bracket. Called with mathInfo_ set, which
// updateCompletion() has checked. An empty quantityIds means no restriction, so all units are
// listed.
void MathScriptPanelModel::fillUnitNames(std::u16string_view text, const CompletionContext& context)
{
    // The quantities of what stands right before the bracket: the channel
    // of that name, or the unit a bracket before names.
    std::vector<korr::String> quantityIds;
    const std::int32_t bracket = context.wordStart - 1;
    // A closed name or unit takes at least its two delimiters, so with less room nothing can stand
    // before the bracket.
    if (bracket >= 2) {
        // Starting one unit before the bracket steps over the closing quote or bracket. In
        // 'Speed'[ the bracket is at 7, the walk starts behind the d at position 6, and the word
        // read is Speed.
        const CompletionContext before =
            mathCompletionContext(text, bracket - 1, CompletionKind::Unit);
        const std::u16string w = mathCompletionWord(text, before);
        const korr::String word = korr::String::fromUtf16(w.data(), w.size());
        if (before.kind == CompletionKind::ChannelName) {
            for (const MathInfoChannel& channel : mathInfo_->channels()) {
                if (channel.name != word)
                    continue;
                if (channel.quantityId.empty()) {
                    // One channel of this name without a quantity lifts the restriction, even if
                    // others of the same name have already added theirs.
                    quantityIds.clear();
                    break;
                }
                if (std::find(quantityIds.begin(), quantityIds.end(), channel.quantityId) ==
                    quantityIds.end())
                    quantityIds.push_back(channel.quantityId);
            }
        } else if (before.kind == CompletionKind::Unit && mathInfo_->units()) {
            mathInfo_->units()->quantitiesOfUnit(korr::units::UnitRef::fromScriptId(word),
                                                 quantityIds);
        }
    }

    auto& names = unitNames_.items();
    // Cleared before the units are checked, so missing unit data gives an empty list and not the
    // rows of an earlier call. Rows keep the order of the quantities and are not sorted.
    names.clear();
    if (const auto& units = mathInfo_->units())
        for (const korr::units::UnitQuantity& quantity : units->items())
            if (quantityIds.empty() ||
                std::find(quantityIds.begin(), quantityIds.end(), quantity.id) != quantityIds.end())
                for (const korr::units::UnitDefinition& unit : quantity.units)
                    names.push_back(unit.id.unit);
    unitNames_.emitReset();
}

// Replaces the word typed so far with the row and adds the closing quote or bracket. For 'Sp and
// the row Speed, units 1 to 3 become Speed' and the caret lands at 7. A list that is not one of
// the model's own is ignored.
void MathScriptPanelModel::completionChosen(const MathScriptNameList* list, const korr::String& row)
{
    korr::String inserted = row;
    if (list == &channelNames_)
        inserted += L'\'';
    else if (list == &unitNames_)
        inserted += L']';
    else if (list != &identifiers_)
        return;
    editor_.hideCompletion();
    const std::int32_t caret = editor_.caretPosition();
    // If the caret has moved before the remembered start, the range becomes empty and the row is
    // inserted at the caret.
    const std::int32_t start = std::min(completionWordStart_, caret);
    editor_.replaceText(start, caret, inserted);
    editor_.setCaretPosition(start + length16(inserted));
}

// Expects the character to be in the text already, with the caret behind it. An open list is dealt
// with first, since accepting a row changes both text and caret; then come the indent, a new list
// or the call tip.
void MathScriptPanelModel::characterAdded(char32_t ch)
{
    if (editor_.isCompletionShown()) {
        const MathScriptNameList* list = editor_.completionList();
        // The test against 127 comes before the cast, so a code point beyond 16 bits cannot be cut
        // down to an ASCII character by mistake.
        const bool identifierEnds =
            list == &identifiers_ && ch <= 127 && !isMathWordChar(char16_t(ch));
        if ((ch == U'\'' && list == &channelNames_) || (ch == U']' && list == &unitNames_) ||
            identifierEnds) {
            if (const std::optional<korr::String> row = editor_.currentCompletion()) {
                completionChosen(list, *row);
                // Typing + after si with sin selected first turns si+ into sin; adding the + again
                // gives sin+ with the caret at 4. A closing quote or bracket needs no such step,
                // as completionChosen() appends it.
                if (identifierEnds) {
                    // The acceptance replaced the typed character: type it again.
                    korr::String typed;
                    typed += static_cast<wchar_t>(ch);
                    const std::int32_t caret = editor_.caretPosition();
                    editor_.replaceText(caret, caret, typed);
                    editor_.setCaretPosition(caret + length16(typed));
                }
            }
        }
    }
    if (ch == U'\n') {
        indentNewLine();
        return;
    }
    // Also reached by a bracket that has just ended an identifier: the name is accepted, the
    // bracket typed again, and the unit list can then open behind it.
    if (!editor_.isCompletionShown() && (ch == U'\'' || ch == U'['))
        updateCompletion(false);
    updateCallTip();
}

// Copies the leading blanks and tabs of the line above to the line of the caret. After two blanks,
// an a and a line feed, the caret is at 4; two blanks are inserted there and the caret moves to 6.
void MathScriptPanelModel::indentNewLine()
{
    const std::u16string text = editor_.text().toUtf16();
    const std::size_t caret = std::size_t(clampPosition(editor_.caretPosition(), text.size()));
    // Position 0 is handled apart because caret - 1 would wrap around in unsigned arithmetic; the
    // same holds for feed - 1 below.
    const std::size_t feed = caret == 0 ? std::u16string::npos : text.rfind(u'\n', caret - 1);
    if (feed == std::u16string::npos)
        return; // the first line
    const std::size_t lineStart = feed + 1;
    const std::size_t previousFeed = feed == 0 ? std::u16string::npos : text.rfind(u'\n', feed - 1);
    const std::size_t previousStart = previousFeed == std::u16string::npos ? 0 : previousFeed + 1;
    std::size_t indentEnd = previousStart;
    // Bounded by the line feed, so a line made only of blanks passes on all of them.
    while (indentEnd < feed && isBlankUnit(text[indentEnd]))
        ++indentEnd;
    if (indentEnd == previousStart)
        return;
    // Blanks already at the start of the new line are replaced, not added to, so the indent does
    // not double.
    std::size_t ownEnd = lineStart;
    while (ownEnd < text.size() && isBlankUnit(text[ownEnd]))
        ++ownEnd;
    const std::u16string indent = text.substr(previousStart, indentEnd - previousStart);
    editor_.replaceText(std::int32_t(lineStart), std::int32_t(ownEnd),
                        korr::String::fromUtf16(indent.data(), indent.size()));
    editor_.setCaretPosition(std::int32_t(lineStart + indent.size()));
}

// Returns true once the key has been used for completion, even if there was nothing to offer, so
// the caller can tell it from other keys.
bool MathScriptPanelModel::keyDown(int keyCode, bool control)
{
    if (keyCode != 32 || !control)
        return false;
    updateCompletion(true);
    return true;
}

void MathScriptPanelModel::updateCallTip()
{
    // The completion list takes precedence: while it is open, no call tip stays up.
    if (editor_.isCompletionShown()) {
        editor_.hideCallTip();
        return;
    }
    const std::int32_t caret = editor_.caretPosition();
    if (caret <= 0)
        return;
    const std::optional<std::u16string> name = mathCallTipName(editor_.text().toUtf16(), caret);
    if (!name) {
        editor_.hideCallTip();
        return;
    }
    const korr::String tip =
        mathCallTipText(mathInfo_.get(), korr::String::fromUtf16(name->data(), name->size()));
    if (!tip.empty())
        editor_.showCallTip(caret, tip);
}

// No position means that the pointer rests on no text. Hover texts use the same call tip as
// function signatures, so dwellEnd() hides either.
void MathScriptPanelModel::dwellStart(std::optional<std::int32_t> position)
{
    if (!position)
        return;
    const korr::String text = hoverText(*position);
    if (!text.empty())
        editor_.showCallTip(*position, text);
}

void MathScriptPanelModel::dwellEnd()
{
    editor_.hideCallTip();
}

void MathScriptPanelModel::clearErrors()
{
    errors_.clear();
    redrawErrors();
}

// Keeps errors_ sorted by start, which the binary search relies on. Equal starts keep the order in
// which they were added: with 3 and 8 present, another 3 goes between them.
void MathScriptPanelModel::addError(std::int32_t start, std::int32_t length,
                                    const korr::String& text)
{
    const auto at = std::upper_bound(
        errors_.begin(), errors_.end(), start,
        [](std::int32_t value, const ScriptMark& mark) { return value < mark.start; });
    errors_.insert(at, ScriptMark{start, length, text});
    redrawErrors();
}

void MathScriptPanelModel::addAnnotation(std::int32_t start, std::int32_t length,
                                         const korr::String& text)
{
    // Kept in order of arrival and without a redraw, since only errors have an indicator in the
    // text.
    annotations_.push_back(ScriptMark{start, length, text});
}

void MathScriptPanelModel::redrawErrors()
{
    editor_.clearErrorIndicator();
    // Marks without a positive length are not drawn but stay in errors_, where hoverText() still
    // examines them.
    for (const ScriptMark& mark : errors_)
        if (mark.length > 0)
            editor_.fillErrorIndicator(mark.start, mark.length);
}

// Takes the first matching error, the one with the lowest start, and the annotation added
// earliest. If both exist, a blank line separates them; with neither, the result is empty and
// dwellStart() shows nothing.
korr::String MathScriptPanelModel::hoverText(std::int32_t position) const
{
    korr::String text;
    const auto in = [position](const ScriptMark& mark) { return mark.contains(position); };
    const auto error = std::find_if(errors_.begin(), errors_.end(), in);
    if (error != errors_.end())
        text = error->text;
    const auto note = std::find_if(annotations_.begin(), annotations_.end(), in);
    if (note != annotations_.end()) {
        if (!text.empty())
            text += L"\n\n";
        text += note->text;
    }
    return text;
}

} // namespace lumo
