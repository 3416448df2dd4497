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
};

// Appends the credentials to the remembered list when their third text is
// not empty.
void rememberCredentials(const SetupCredentials& credentials);
// A copy of the remembered list.
std::vector<SetupCredentials> rememberedCredentials();
// Wipes and empties the remembered list.
void forgetCredentials();

} // namespace lumo
