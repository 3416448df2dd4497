#pragma once
// The calling convention of every automation method: the work runs inside
// an automation scope (the silent mode: message boxes show nothing, their
// text becomes the one last error text, they answer Cancel; the outermost
// scope empties that text first), optionally with a file-options word
// installed, and leaves its reason in the last error text.
//
// automationCall(fixedMessage, work): runs work() (an HRESULT); on failure,
// when the work left no text, the fixed message (through the user-interface
// text hook) becomes the last error text, so a suppressed box's own text
// wins. No exception passes: std::bad_alloc answers E_OUTOFMEMORY, the
// program's own exceptions (korr::Exception) E_FAIL with their message as
// the last error text when `catchOwn` is given, any other E_UNEXPECTED. The
// scope and the word are restored on every path.
//
// Main thread.
#include "app/scripting/ComTypes.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/base/String.h"
#include "gui/windows/AppMessageBox.h"

#include <new>
#include <optional>

namespace korr::automation {

// The one last error text: what LastErrorString answers and what boxes
// suppressed by an automation scope leave.
inline String lastErrorText()
{
    return korr::lastMessage();
}

enum class OwnExceptions
{
    Unexpected, // E_UNEXPECTED like any other
    Fail,       // E_FAIL with the exception's message
};

template <class Work>
HRESULT automationCall(const char* fixedMessage, Work&& work,
                       std::optional<unsigned> fileOptions = std::nullopt,
                       OwnExceptions own = OwnExceptions::Unexpected)
{
    gui::wx::SilentModeScope scope;
    try {
        std::optional<gui::wx::FileOptionsScope> options;
        if (fileOptions)
            options.emplace(*fileOptions);
        const HRESULT hr = work();
        if (failed(hr) && fixedMessage && korr::lastMessage().IsEmpty())
            korr::setLastMessage(translate(String(fixedMessage)));
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const Exception& e) {
        if (own == OwnExceptions::Fail) {
            try {
                korr::setLastMessage(e.message());
            } catch (...) {
            }
            return E_FAIL;
        }
        return E_UNEXPECTED;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace korr::automation
