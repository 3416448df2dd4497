#pragma once
// The logger setup an STF log carries: made empty, then built from the
// content of the STF store bound to it (a copy of the store in a session of
// its own, its logger type and its CAN transmit setup). The logger setup
// editor completes it.
#include "analysis/logs/StfSettings.h"
#include "core/foundation/base/GuardedObject.h"
#include "platform/zephrin5/Zephrin5Item.h"
#include "platform/zephrin5/Zephrin5Session.h"

#include <cstdint>
#include <memory>

namespace lumo {

// The logger setup a log carries, as the log data sources hand it out.
class LoggerSetup : public korr::RCObject
{
public:
    ~LoggerSetup() override = default;

protected:
    LoggerSetup() = default;
};

class LoggerSetupStu : public LoggerSetup
{
public:
    LoggerSetupStu() = default;

    // Copies the content of the file's store and reads the setup from it;
    // false (the setup left empty) when the library refuses or the store has
    // no logger root.
    bool bind(Zephrin5::Session& file);
    void clear();

    bool isEmpty() const { return !session_; }
    std::uint16_t loggerType() const { return loggerType_; }
    // The setup's own store; null while empty.
    Zephrin5::Session* session() const { return session_.get(); }
    Zephrin5::Item loggerRoot() const { return loggerRoot_; }
    const CanTransmitSetup& canTransmit() const { return canTransmit_; }
    CanTransmitSetup& canTransmit() { return canTransmit_; }

private:
    std::unique_ptr<Zephrin5::Session> session_;
    Zephrin5::Item loggerRoot_;
    std::uint16_t loggerType_ = 0;
    CanTransmitSetup canTransmit_;
};

} // namespace lumo
