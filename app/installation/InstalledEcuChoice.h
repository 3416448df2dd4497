#pragma once
// txcore::InstalledEcuChoice: the value of the installed-ECU picker field
// without its window: the key of the chosen installed definition (installed
// and original path), its name and version, the filter its owner sets (an
// identity whose members a definition must carry with the same values, or
// with `compatible` one that merely matches it) and the text the field
// shows. A path or identity that is not installed, or that the filter
// refuses, leaves the choice empty. Main thread only.
#include "core/foundation/base/String.h"
#include "ecu/install/EcuInstallHandler.h"

#include <memory>
#include <string>
#include <utility>

namespace txcore {

using EcuNameVersionPair = std::pair<std::string, std::string>;

class InstalledEcuChoice
{
public:
    struct Filter
    {
        std::shared_ptr<const vellora::EcuIdentity> attributes;
        bool compatible = false;
        // No attributes accept every definition.
        bool accepts(const vellora::EcuIdentity& identity) const;
    };

    explicit InstalledEcuChoice(vellora::EcuInstallHandler& store) : store_(&store) {}

    // Choose by installed file path, or the installation that best serves
    // the identity.
    void setPath(const korr::String& path);
    void setIdentity(const vellora::EcuIdentity& identity);
    // The installation that best serves any of the identities (empty ones
    // are passed over).
    void setIdentities(const vellora::EcuIdentityList& identities);
    // Choose by name and version (the filter does not apply: the pair is the
    // field's stored value).
    void setValue(const EcuNameVersionPair& value);

    void setFilter(Filter filter) { filter_ = std::move(filter); }
    const Filter& filter() const { return filter_; }

    const korr::String& installPath() const { return installPath_; }
    const korr::String& originalPath() const { return originalPath_; }
    const EcuNameVersionPair& value() const { return value_; }
    // What the field shows: the display name, "Unknown" without one; empty
    // without a choice.
    const korr::String& text() const { return text_; }
    // The identity of the chosen definition as installed now; empty when
    // none is chosen or it is no longer installed.
    vellora::EcuIdentity identity() const;

    vellora::EcuInstallHandler& store() const { return *store_; }

private:
    void take(const vellora::InstalledEcu* found, bool filtered);

    vellora::EcuInstallHandler* store_;
    korr::String installPath_;
    korr::String originalPath_;
    Filter filter_;
    EcuNameVersionPair value_;
    korr::String text_;
};

} // namespace txcore
