/*
 * Turns a press of OK into either an ended dialog or a refusal. An edit runs from setPassword to
 * updateOkButton, and ok() tests the flag set there before tryPassword asks the access control.
 * The outcome stays in plain flags that the getters read.
 */
#include "analysis/logdata/SetupAclPasswordModel.h"

#include "analysis/logs/SetupAccessList.h"

#include <utility>

namespace lumo {

SetupAclPasswordModel::SetupAclPasswordModel(SetupAclInterface& access, std::string right)
    : access_(access), right_(std::move(right))
{
    updateOkButton();
}

SetupAclPasswordModel::~SetupAclPasswordModel()
{
    password_.assign(password_.length(), wxUniChar(' '));
    password_.clear();
}

void SetupAclPasswordModel::setPassword(const korr::String& text)
{
    password_ = text;
    // New text drops the selection a refusal made; errorShown_ is left as it is, so the error line
    // outlasts the edit.
    selected_ = false;
    onPasswordChanged();
}

std::string SetupAclPasswordModel::passwordText() const
{
    return password_.toUtf8();
}

bool SetupAclPasswordModel::tryPassword()
{
    std::string password = passwordText();
    // Stored before the check, so credentials() also returns refused ones until the next try.
    credentials_ = access_.makeCredentials(password);
    SetupCredentials wipeAfterUse;
    wipeAfterUse.texts[0].swap(password);
    if (!access_.isGrantedWith(right_, credentials_))
        return false;
    rememberCredentials(credentials_);
    return true;
}

void SetupAclPasswordModel::showRefusal()
{
    errorShown_ = true;
    ++layoutCount_;
    attention_ = kAttentionError;
    selected_ = true;
    focused_ = true;
}

bool SetupAclPasswordModel::ok()
{
    // Once ended, a further press answers true without trying the password again.
    if (ended_ || !okEnabled_)
        return ended_;
    if (tryPassword()) {
        ended_ = true;
        endedWithOk_ = true;
    } else {
        showRefusal();
    }
    return ended_;
}

void SetupAclPasswordModel::cancel()
{
    ended_ = true;
    endedWithOk_ = false;
}

void SetupAclPasswordModel::updateOkButton()
{
    okEnabled_ = !password_.empty();
}

void SetupAclPasswordModel::setShowPassword(bool show)
{
    showPassword_ = show;
    onShowPasswordToggled();
}

const char* SetupAclPasswordModel::errorText()
{
    return "Invalid password";
}

} // namespace lumo
