#pragma once
// StatusMessageModel: the list of status messages the ECU mediator keeps
// for the connection (texts with their comms message level), newest last.
// Views follow `changed`. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "ecu/commsapi/EcuError.h"

#include <vector>

class StatusMessageModel
{
public:
    struct Message
    {
        korr::String text;
        vellora::CommsMsgLevel level;
    };

    virtual ~StatusMessageModel() = default;

    void add(const korr::String& text, vellora::CommsMsgLevel level);
    // A comms status word: when it differs from the last one reported,
    // "Error: " and its text, as a warning with the flag 0x2000, else as an
    // error; 55 without that flag adds nothing.
    void reportStatus(vellora::EcuError word);
    void clear();

    const std::vector<Message>& messages() const { return messages_; }

    korr::Signal<> changed;

private:
    std::vector<Message> messages_;
    vellora::EcuError lastReported_ = 0;
    bool reported_ = false;
};
