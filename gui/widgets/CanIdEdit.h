#pragma once
// korr::gui::wx::CanIdEdit: the field in which a CAN identifier is typed: an
// 11-bit standard or a 29-bit extended identifier, or none. The identifier
// word has bits 0-28 the identifier, bit 29 (0x20000000) for an extended one
// and 0xFFFFFFFF for none; a standard identifier keeps its low 11 bits.
//
// The text is hexadecimal ("0x" and 3, 8 or, in register form, 4 digits) or
// decimal after the CAN-id preference (hexCanIdsPreference), and follows it
// at once when the settings change. A small button shows the frame type
// (" S ", " E ", " - " for none) and toggles it; toggling an extended
// identifier to standard keeps its low 11 bits and toggling back restores
// the extended identifier last shown. Typing a number too large for 11 bits
// switches to extended. A committed text that does not read (or an empty one
// where none is not allowed) brings the identifier's text back.
//
// changed(id) follows every change the user makes (and setIdAndNotify);
// enterPressed(id) follows Enter, after the text was taken. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "core/ports/CanIdPreference.h"
#include "gui/widgets/Panel.h"

#include <cstdint>
#include <optional>

namespace korr {
class ISettings;
}

namespace korr::gui::wx {

class Button;
class SettingsChangedEvent;
class TextEdit;

// The identifier a committed text gives, or nothing when the text does not
// read (the edit then shows `current` again). Empty text is none when none
// is allowed. With extended identifiers allowed, a number with bit 29 set or
// one too large for 11 bits (after the register shift) is read as extended,
// and an extended `current` stays extended; otherwise the text is read as a
// standard identifier. Register form counts only for hexadecimal text, as
// in formatCanId.
std::optional<std::uint32_t> readCanIdEditText(const String& text, std::uint32_t current,
                                               std::uint8_t options, bool allowExtended,
                                               bool allowNone);

class CanIdEdit : public Panel
{
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    static constexpr std::uint32_t kExtended = 0x20000000;

    // The format flags of korr::CanIdFormat: Register (bit 0), Decimal (bit 1).
    using Options = std::uint8_t;
    // Decimal exactly when the preference says not hexadecimal; no register
    // form. The application's settings when there is an application, else
    // hexadecimal.
    static Options defaultOptions();
    static Options optionsFor(const ISettings& settings);

    CanIdEdit(wxWindow* parent, const std::uint32_t& id, const Options& options = defaultOptions(),
              long style = 0);

    std::uint32_t id() const { return id_; }
    // No signal; true when the identifier changed.
    bool setId(std::uint32_t id);
    void setIdAndNotify(std::uint32_t id);
    void clear() { setIdAndNotify(kNone); }
    void toggleType();
    void setExtended(bool extended);
    bool isExtended() const { return id_ != kNone && (id_ & kExtended); }

    const Options& options() const { return options_; }
    void setOptions(const Options& options);

    // Without extended identifiers the type button is disabled and an
    // extended identifier becomes standard (no signal).
    void setAllowExtended(bool allow);
    bool allowExtended() const { return allowExtended_; }
    // With none allowed the clear button shows and an empty commit clears.
    void setAllowNone(bool allow);
    bool allowNone() const { return allowNone_; }

    // Where the settings handler reads the preference; the application's
    // when not set.
    void setSettings(const ISettings* settings) { settings_ = settings; }

    std::uint32_t lastExtendedId() const { return lastExtended_; }
    TextEdit* field() const { return edit_; }
    Button* typeButton() const { return typeButton_; }
    Button* clearButton() const { return clearButton_; }
    // " - ", " E " or " S ", translated.
    String typeText() const;

    Signal<std::uint32_t> changed;
    Signal<std::uint32_t> enterPressed;

    // The committed text t (the field's editingFinished).
    void onText(const String& text);

protected:
    void DoSetToolTip(wxToolTip* tip) override;

private:
    void onEnter(const String& text);
    void onSettingsChanged(SettingsChangedEvent& event);
    void updateDisplay();
    const ISettings* settingsSource() const;

    std::uint32_t id_;
    std::uint32_t lastExtended_;
    Options options_;
    Button* typeButton_ = nullptr;
    Button* clearButton_ = nullptr;
    TextEdit* edit_ = nullptr;
    bool allowExtended_ = true;
    bool allowNone_ = false;
    const ISettings* settings_ = nullptr;
};

} // namespace korr::gui::wx
