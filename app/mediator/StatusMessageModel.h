#pragma once
// StatusMessageModel: the list of status messages the ECU mediator keeps
// for the connection (texts with their comms message level), newest last,
// as an item model for the views. StatusMessageModelImpl is the list over a
// deque; its one column shows the text, error rows on a red tint of the
// window colour and warning rows on an orange one, each with black or white
// text, whichever contrasts. Views follow `changed` or the model's own
// signals and must not outlive the list. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/ColourText.h"
#include "core/models/model/FieldTraits.h"
#include "core/models/model/RandomAccessModel.h"
#include "ecu/commsapi/EcuError.h"

#include <cstdint>
#include <deque>
#include <functional>

struct StatusMessage
{
    korr::String text;
    // A vellora::CommsMsgLevel: 0 information, 1 detail, 2 warning, 3 error.
    std::int32_t level = 0;
};

class StatusMessageModel
{
public:
    using Message = StatusMessage;

    virtual ~StatusMessageModel() = default;

    virtual void addMessage(const korr::String& text, std::int32_t level) = 0;
    // A comms failure code: when it differs from the last one reported
    // since the last message, "Error: " and its text, as a warning with the
    // time-out flag 0x2000, else as an error; 55 without that flag adds
    // nothing.
    virtual void reportError(vellora::EcuError code) = 0;
    virtual void clear() = 0;
    virtual korr::Model& model() = 0;
    // The newest message, or null when the list is empty.
    virtual const StatusMessage* lastMessage() const = 0;
    // Every text, oldest first, each followed by CR LF.
    virtual void copyToClipboard() = 0;
    // The texts as UTF-8, each followed by CR LF, without a byte-order
    // mark; a failure is shown in an error box.
    virtual void saveToFile(const korr::String& path) = 0;

    virtual const std::deque<StatusMessage>& messages() const = 0;

    void add(const korr::String& text, vellora::CommsMsgLevel level) { addMessage(text, level); }
    void reportStatus(vellora::EcuError code) { reportError(code); }

    korr::Signal<> changed;
};

// Black or white, whichever contrasts with the background (luma 128 and
// above: black).
korr::RgbaColour contrastingTextColour(const korr::RgbaColour& background);

struct StatusMessageTraits : korr::FieldTraits<StatusMessage>
{
    // The tints are taken from the window colour (system colour 5) now.
    StatusMessageTraits();

    korr::RgbaColour errorBackground;
    korr::RgbaColour warningBackground;
};

// The texts joined, each followed by CR LF.
korr::String statusMessagesText(const std::deque<StatusMessage>& messages);

class StatusMessageModelImpl : public StatusMessageModel,
                               public korr::DequeModel<StatusMessage, StatusMessageTraits>
{
public:
    // Where the list's outputs go: the clipboard (false when it could not be
    // opened) and the error box. Unset: nothing is copied or shown.
    struct Outputs
    {
        std::function<bool(const korr::String& text)> setClipboardText;
        std::function<void(const korr::String& text)> showError;
    };

    StatusMessageModelImpl() = default;
    explicit StatusMessageModelImpl(Outputs outputs) : outputs_(std::move(outputs)) {}

    void addMessage(const korr::String& text, std::int32_t level) override;
    void reportError(vellora::EcuError code) override;
    void clear() override;
    korr::Model& model() override { return *this; }
    const StatusMessage* lastMessage() const override;
    void copyToClipboard() override;
    void saveToFile(const korr::String& path) override;
    const std::deque<StatusMessage>& messages() const override { return items(); }

    vellora::EcuError lastErrorCode() const { return lastErrorCode_; }

private:
    // Writes the text to the trace log at the level's severity, then
    // appends it.
    void logAndAppend(const korr::String& text, std::int32_t level);

    Outputs outputs_;
    vellora::EcuError lastErrorCode_ = 0;
};
