/*
 * Keeps the list of status messages, colours its rows by level and exports it as text. Messages
 * enter through addMessage(), or through reportError(), which drops repeats and passes the rest to
 * logAndAppend() for the log as well. The two paths share lastErrorCode_, and adding or clearing
 * emits the changed signal after the list is updated. Copying and saving write the same lines,
 * each ended by CR LF, and report failures through the optional showError output.
 */
#include "app/mediator/StatusMessageModel.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "core/foundation/ui/SystemColour.h"
#include "core/runtime/files/ReplacingFile.h"
#include "ecu/transactions/EcuErrorText.h"

#include <new>
#include <string>

namespace {

constexpr int kWindowColour = 5;
constexpr vellora::EcuError kTimeoutFlag = 0x2000;
constexpr vellora::EcuError kClosedConnection = 55;

korr::RgbaColour halfway(const korr::RgbaColour& window, const korr::RgbaColour& colour)
{
    auto channel = [](std::uint8_t w, std::uint8_t c) {
        // The difference is signed, so a channel can move down as well as up: from 255 towards 0
        // gives 127.5, cut to 127.
        return static_cast<std::uint8_t>(w + (int(c) - int(w)) * 0.5);
    };
    return {channel(window.red, colour.red), channel(window.green, colour.green),
            channel(window.blue, colour.blue), 255};
}

} // namespace

korr::RgbaColour contrastingTextColour(const korr::RgbaColour& background)
{
    // The weights add up to 1, so luma stays within 0 to 255. On a white window the warning
    // background is (255, 191, 127), luma 202, which gets black text.
    const int luma = static_cast<int>(0.299 * background.red + 0.587 * background.green +
                                      0.114 * background.blue);
    return luma >= 128 ? korr::RgbaColour{0, 0, 0, 255} : korr::RgbaColour{255, 255, 255, 255};
}

StatusMessageTraits::StatusMessageTraits()
{
    const korr::RgbaColour window = korr::ui::systemColour(kWindowColour);
    errorBackground = halfway(window, {255, 0, 0, 255});
    warningBackground = halfway(window, {255, 127, 0, 255});
    Field& field = addField(korr::String());
    field.displayTextFunction = [](const StatusMessage& m) { return m.text; };
    field.secondTextFunction = [](const StatusMessage& m) { return m.text; };
    // Captures this and reads the two colours at each call, so the traits object must outlive the
    // field's functions and stay at its address. For other levels it returns false and leaves the
    // colour untouched.
    auto background = [this](const StatusMessage& m, korr::RgbaColour& colour) {
        if (m.level == vellora::CommsMsgError)
            colour = errorBackground;
        else if (m.level == vellora::CommsMsgWarning)
            colour = warningBackground;
        else
            return false;
        return true;
    };
    field.colourFunctions[korr::BackgroundColourRole] = background;
    // Holds its own copy of the background function, so text is recoloured for exactly the levels
    // that get a coloured background.
    field.colourFunctions[korr::TextColourRole] = [background](const StatusMessage& m,
                                                               korr::RgbaColour& colour) {
        korr::RgbaColour behind;
        if (!background(m, behind))
            return false;
        colour = contrastingTextColour(behind);
        return true;
    };
}

korr::String statusMessagesText(const std::deque<StatusMessage>& messages)
{
    korr::String text;
    for (const StatusMessage& message : messages) {
        text += message.text;
        text += korr::String("\r\n");
    }
    return text;
}

void StatusMessageModelImpl::addMessage(const korr::String& text, std::int32_t level)
{
    // Forgets the last error, so the same code is shown again when it recurs after an ordinary
    // message.
    lastErrorCode_ = 0;
    append({text, level});
    StatusMessageModel::changed.emit();
}

void StatusMessageModelImpl::reportError(vellora::EcuError code)
{
    if (code == lastErrorCode_)
        return;
    // Remembered even when the code is not shown below: the sequence 7, 55, 7 lists error 7 twice,
    // while 7, 7 lists it once.
    lastErrorCode_ = code;
    const bool timeout = (code & kTimeoutFlag) != 0;
    // Only the bare code is silent. With the timeout flag, 55 becomes 0x2037 and is listed as a
    // warning.
    if (!timeout && code == kClosedConnection)
        return;
    logAndAppend(vellora::ecuErrorMessage(code),
                 timeout ? vellora::CommsMsgWarning : vellora::CommsMsgError);
}

void StatusMessageModelImpl::logAndAppend(const korr::String& text, std::int32_t level)
{
    switch (level) {
    case vellora::CommsMsgInfo:
        korr::logging::logInfo(text);
        break;
    case vellora::CommsMsgWarning:
        korr::logging::logWarning(text);
        break;
    case vellora::CommsMsgError:
        korr::logging::logError(text);
        break;
    // A message of another level is not logged but still joins the list.
    default:
        break;
    }
    append({text, level});
    StatusMessageModel::changed.emit();
}

void StatusMessageModelImpl::clear()
{
    // The qualified name reaches the base class; a plain clear() here would call this method again
    // without end.
    korr::DequeModel<StatusMessage, StatusMessageTraits>::clear();
    StatusMessageModel::changed.emit();
}

const StatusMessage* StatusMessageModelImpl::lastMessage() const
{
    // Points into the list itself, so the caller must not keep it past a clear().
    return items().empty() ? nullptr : &items().back();
}

void StatusMessageModelImpl::copyToClipboard()
{
    korr::String text;
    try {
        // Joining all messages into one string is the allocation guarded here; on failure the
        // clipboard is left alone.
        text = statusMessagesText(items());
    } catch (const std::bad_alloc&) {
        if (outputs_.showError)
            outputs_.showError(korr::String("Memory allocation failure"));
        return;
    }
    // Nothing is said when the clipboard cannot be opened.
    if (outputs_.setClipboardText)
        (void)outputs_.setClipboardText(text);
}

void StatusMessageModelImpl::saveToFile(const korr::String& path)
{
    try {
        korr::ReplacingFileStream file;
        file.openFor(path, korr::TFileStream::ModeCreate);
        for (const StatusMessage& message : items()) {
            // Converted first, so the size written counts UTF-8 bytes, not characters: "é" with
            // its line end is 4 bytes.
            const std::string line = message.text.toUtf8() + "\r\n";
            file.write(line.data(), static_cast<std::uint32_t>(line.size()));
        }
        // Reached only when every line was written; a korr::Exception from an earlier step skips
        // it and goes to showError.
        file.commit();
    } catch (const korr::Exception& e) {
        if (outputs_.showError)
            outputs_.showError(e.message());
    }
}
