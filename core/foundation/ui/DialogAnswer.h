#pragma once
// DialogAnswer: what a prompt, a message box or a task dialog answers, for
// code that asks the user without knowing the GUI library. A button carries
// the answer it gives; a task dialog's command links carry standard answers
// too, whatever their text says ("Save As..." answers Yes, "Save New
// Version" Copy), so that the one type covers every prompt.
//
// The values are the GUI library's standard button ids (OK 5100, Cancel 5101,
// Yes 5103, No 5104, ...), the numbers its dialogs end with and scripts and
// stored answers see. Convert only where such a number crosses: dialogAnswerId
// gives the number, dialogAnswerFromId takes one back and keeps an id that no
// enumerator names, so that "anything else" branches see it unchanged.
// Constant expressions; any thread.
#include <iosfwd>

namespace korr {

enum class DialogAnswer : int
{
    Open = 5000,
    Close = 5001,
    Help = 5009,
    Copy = 5032,
    Find = 5035,
    Delete = 5038,
    Replace = 5039,
    Ok = 5100,
    Cancel = 5101,
    Apply = 5102,
    Yes = 5103,
    No = 5104,
    Forward = 5106,
    Backward = 5107,
    More = 5109,
    Setup = 5110,
    Reset = 5111,
    Abort = 5115,
    Retry = 5116,
    Ignore = 5117,
    Refresh = 5123,
    Index = 5125,
    Last = 5148,
};

// The button id of the answer.
constexpr int dialogAnswerId(DialogAnswer answer)
{
    return static_cast<int>(answer);
}

// The answer of a button id; an id without an enumerator stays that id.
constexpr DialogAnswer dialogAnswerFromId(int id)
{
    return static_cast<DialogAnswer>(id);
}

// The enumerator's name ("Ok", "Cancel", ...), or null for an id without one.
const char* dialogAnswerName(DialogAnswer answer);

// The name and the id, "Ok (5100)", or the id alone (for logs and test
// messages).
std::ostream& operator<<(std::ostream& out, DialogAnswer answer);

} // namespace korr
