#pragma once
// The credentials made from a password typed for a protected log or setup,
// and the process-wide list of those that were accepted, so that a later
// open of a protected file need not ask again.
//
// Credentials are secrets: they are never written to the trace log or to
// any message. Their texts are overwritten when a holder is destroyed.
//
// Threads: any; the remembered list is guarded by a process-wide mutex.
// (Defined with the access list.)
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace lumo {

struct SetupCredentials
{
    std::array<std::string, 3> texts;

    SetupCredentials() = default;
    SetupCredentials(const SetupCredentials&) = default;
    SetupCredentials& operator=(const SetupCredentials&) = default;
    ~SetupCredentials() { wipe(); }

    // Overwrites the texts and empties them.
    void wipe();
    bool empty() const { return texts[0].empty() && texts[1].empty() && texts[2].empty(); }
    const std::string& nonce() const { return texts[0]; }
    const std::string& group() const { return texts[1]; }
    const std::string& token() const { return texts[2]; }
};

// Appends the credentials to the remembered list when their third text (the
// token) is not empty and no remembered credentials have the same three
// texts.
void rememberCredentials(const SetupCredentials& credentials);
// Calls `visit` with each remembered credentials in the order remembered,
// all under the list's lock, until it answers true; whether one did. `visit`
// must not remember or forget credentials.
bool visitRememberedCredentials(const std::function<bool(const SetupCredentials&)>& visit);
// A copy of the remembered list.
std::vector<SetupCredentials> rememberedCredentials();
// Wipes and empties the remembered list.
void forgetCredentials();

} // namespace lumo
