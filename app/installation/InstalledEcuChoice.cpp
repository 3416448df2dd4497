#include "app/installation/InstalledEcuChoice.h"

namespace txcore {

bool InstalledEcuChoice::Filter::accepts(const vellora::EcuIdentity& identity) const
{
    if (!attributes || attributes->empty())
        return true;
    bool exact = true;
    for (const auto& member : attributes->members()) {
        bool found = false;
        for (const auto& own : identity.members()) {
            if (own.key == member.key) {
                found = own.value == member.value;
                break;
            }
        }
        if (!found) {
            exact = false;
            break;
        }
    }
    if (exact)
        return true;
    return compatible && vellora::EcuIdentity::matches(*attributes, identity);
}

void InstalledEcuChoice::take(const vellora::InstalledEcu* found, bool filtered)
{
    installPath_.clear();
    originalPath_.clear();
    value_ = {};
    korr::String text;
    if (found && (!filtered || filter_.accepts(found->identity))) {
        installPath_ = found->installPath;
        originalPath_ = found->originalPath;
        value_ = {found->identity.name(), found->identity.version()};
        text = found->identity.displayNameOrUnknown();
    }
    text_ = text;
}

void InstalledEcuChoice::setPath(const korr::String& path)
{
    vellora::InstalledEcu found;
    const bool ok = !path.empty() && store_->findByPath(path, found);
    take(ok ? &found : nullptr, true);
}

void InstalledEcuChoice::setIdentity(const vellora::EcuIdentity& identity)
{
    setIdentities({identity});
}

void InstalledEcuChoice::setIdentities(const vellora::EcuIdentityList& identities)
{
    vellora::EcuIdentityList wanted;
    for (const vellora::EcuIdentity& identity : identities)
        if (!identity.empty())
            wanted.push_back(identity);
    vellora::InstalledEcu found;
    const bool ok = !wanted.empty() && store_->findInstallation(wanted, found);
    take(ok ? &found : nullptr, true);
}

void InstalledEcuChoice::setValue(const EcuNameVersionPair& value)
{
    vellora::InstalledEcu found;
    const bool ok = !value.first.empty() &&
                    store_->findByNameVersion(value.first, value.second, found);
    take(ok ? &found : nullptr, false);
    if (!ok)
        value_ = value;
}

vellora::EcuIdentity InstalledEcuChoice::identity() const
{
    if (value_.first.empty())
        return {};
    vellora::InstalledEcu found;
    if (!store_->findByNameVersion(value_.first, value_.second, found))
        return {};
    return found.identity;
}

} // namespace txcore
