#pragma once
// AppServices: what the ECU mediator takes from the application around it,
// as one record of values that start-up fills once and hands to the
// mediator when it makes it (the application's counterpart of
// vellora::EcuServices). The mediator keeps its own copy; the objects the
// entries refer to (the settings stores, the installation store, the command
// history) outlive it. Every entry but the two settings stores is optional
// and starts at what a program without that service does.
//
// The functions are called on the main thread; messageBoxesSuppressed
// answers for the thread that calls it.
#include "core/foundation/base/String.h"
#include "core/ports/CaptureSink.h"
#include "ecu/services/EcuServices.h"

#include <functional>
#include <memory>

namespace korr {
class CommandHistory;
class ISettings;
class UserSettings;
} // namespace korr

namespace vellora {
class EcuInstallHandler;
}

struct AppServices
{
    AppServices(korr::ISettings& app, korr::ISettings& user) : appSettings(app), userSettings(user)
    {}

    // ---- Settings ----
    // The application settings and the user settings (they may be the same
    // store). The mediator reads "port/" keys from the first and stores the
    // baud rates of the port types in the second.
    korr::ISettings& appSettings;
    korr::ISettings& userSettings;
    // Writes the user settings out after the mediator stored a baud rate;
    // none: nothing is written.
    std::function<void()> saveUserSettings;
    // The user's settings record that keeps the default ECU password
    // (enciphered when written); none: no default password is kept.
    korr::UserSettings* user = nullptr;
    // The application's name (shown in the "Don't ask again" boxes).
    korr::String applicationName{"Workbench"};

    // ---- The ECU side ----
    // The ECU services the mediator's ECU is made with (null: the defaults).
    vellora::EcuServicesPtr ecuServices;
    // The store of installed definitions: its log joins the status messages
    // and its changes are offered for reloading; none by default.
    vellora::EcuInstallHandler* installHandler = nullptr;
    // The application's command history, which records the element writes
    // through the mediator's Ecu for undo and is cleared when the ECU's
    // definition changes; none by default.
    korr::CommandHistory* commandHistory = nullptr;

    // ---- The process-wide comms capture ----
    // The sink the comms layer records to (null: no capture), and the clear
    // of its file at every connect (none: nothing is cleared).
    std::shared_ptr<korr::CaptureSink> commsCapture;
    std::function<void()> clearCommsCapture;

    // ---- Unattended mode ----
    // Whether message boxes are suppressed for the calling thread (an
    // automation call runs); none: never.
    std::function<bool()> messageBoxesSuppressed;
    // The application's unattended-answer flags the save prompt then takes:
    // bit 1 Save, bit 2 Discard, bit 3 ask all the same; none: 0.
    std::function<unsigned()> unattendedAnswerFlags;

    // The two above, with their defaults when not given.
    bool suppressingMessageBoxes() const
    {
        return messageBoxesSuppressed && messageBoxesSuppressed();
    }
    unsigned unattendedAnswers() const
    {
        return unattendedAnswerFlags ? unattendedAnswerFlags() : 0u;
    }
};
