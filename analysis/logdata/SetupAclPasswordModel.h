#pragma once
// The steps of the password dialog of a protected log, without its window:
// the password field's text and masking, the OK button's enabling, the
// check of a password against the access control and what a refusal shows.
// The dialog window mirrors this state.
//
// The password and the credentials made from it are secrets: they are never
// written to the trace log or to a message, and are wiped on destruction.
//
// Threads: the main thread.
#include "analysis/logs/SetupCredentials.h"
#include "core/foundation/base/String.h"
#include "core/foundation/ui/DialogAnswer.h"

#include <string>

namespace lumo {

class SetupAclInterface;

class SetupAclPasswordModel
{
public:
    // What the window is asked for after a refusal: the error kind of its
    // attention request (the window flashes).
    static constexpr int kAttentionError = 2;

    // The window's texts (before translation) and images.
    static constexpr const char* kTitleText = "Password Required";
    static constexpr const char* kMessageText = "A password is required to access this file.";
    static constexpr const char* kPasswordLabel = "Password";
    static constexpr const char* kShowPasswordLabel = "Show Password";
    static constexpr const char* kLockImage = "lock.png";
    static constexpr const char* kErrorImage = "error.png";

    SetupAclPasswordModel(SetupAclInterface& access, std::string right);
    ~SetupAclPasswordModel();
    SetupAclPasswordModel(const SetupAclPasswordModel&) = delete;
    SetupAclPasswordModel& operator=(const SetupAclPasswordModel&) = delete;

    const std::string& right() const { return right_; }

    // The field's text as the user edits it; calls onPasswordChanged.
    void setPassword(const korr::String& text);
    // The field's text in UTF-8.
    std::string passwordText() const;

    // Makes credentials from the password, keeps them and answers whether the
    // right is granted with them; granted credentials are remembered.
    bool tryPassword();
    // Shows the error line, lays the dialog out, asks for attention and
    // selects and focuses the whole password text.
    void showRefusal();
    // The OK button: nothing while it is disabled; otherwise the password is
    // tried, and the dialog ends with OK when it grants the right (the
    // credentials are remembered) or shows the refusal and stays open.
    // Whether the dialog ended.
    bool ok();
    // Closing or cancelling: the dialog ends without OK.
    void cancel();
    bool ended() const { return ended_; }
    bool endedWithOk() const { return endedWithOk_; }
    // What the dialog ends with: Ok after a granting password, else Cancel.
    korr::DialogAnswer answer() const
    {
        return endedWithOk_ ? korr::DialogAnswer::Ok : korr::DialogAnswer::Cancel;
    }
    // OK is enabled exactly when the password is not empty.
    void updateOkButton();
    void onPasswordChanged() { updateOkButton(); }

    void setShowPassword(bool show);
    void onShowPasswordToggled() { masked_ = !showPassword_; }

    bool okEnabled() const { return okEnabled_; }
    bool masked() const { return masked_; }
    bool showPassword() const { return showPassword_; }
    bool errorShown() const { return errorShown_; }
    // "Invalid password".
    static const char* errorText();
    int layoutCount() const { return layoutCount_; }
    // The kind of the last attention request; 0 before any.
    int attentionRequested() const { return attention_; }
    bool passwordSelected() const { return selected_; }
    bool passwordFocused() const { return focused_; }
    const SetupCredentials& credentials() const { return credentials_; }

private:
    SetupAclInterface& access_;
    std::string right_;
    korr::String password_;
    SetupCredentials credentials_;
    bool okEnabled_ = false;
    bool showPassword_ = false;
    bool masked_ = true;
    bool errorShown_ = false;
    int layoutCount_ = 0;
    int attention_ = 0;
    bool selected_ = false;
    bool focused_ = false;
    bool ended_ = false;
    bool endedWithOk_ = false;
};

} // namespace lumo
