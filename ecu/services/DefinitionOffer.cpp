#include "ecu/services/DefinitionOffer.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace vellora {

namespace {

struct Offer
{
    std::mutex lock;
    korr::String makerName{"KORR"};
    std::vector<korr::String> vendors;
};

Offer& offer()
{
    static Offer state;
    return state;
}

} // namespace

void setDefinitionMakerName(const korr::String& name)
{
    if (name.IsEmpty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != korr::String::npos)
        throw std::invalid_argument("not a folder name: \"" + name.ToStdString() + "\"");
    Offer& state = offer();
    std::lock_guard guard(state.lock);
    state.makerName = name;
}

korr::String definitionMakerName()
{
    Offer& state = offer();
    std::lock_guard guard(state.lock);
    return state.makerName;
}

void setDefinitionVendorFilter(std::vector<korr::String> vendors)
{
    Offer& state = offer();
    std::lock_guard guard(state.lock);
    state.vendors = std::move(vendors);
}

std::vector<korr::String> definitionVendorFilter()
{
    Offer& state = offer();
    std::lock_guard guard(state.lock);
    return state.vendors;
}

bool definitionVendorOffered(const korr::String& vendor)
{
    Offer& state = offer();
    std::lock_guard guard(state.lock);
    return std::any_of(state.vendors.begin(), state.vendors.end(),
                       [&](const korr::String& v) { return v == "*" || v == vendor; });
}

DefinitionOfferScope::DefinitionOfferScope(const korr::String& makerName,
                                           std::vector<korr::String> vendors)
    : makerName_(definitionMakerName()), vendors_(definitionVendorFilter())
{
    setDefinitionMakerName(makerName);
    setDefinitionVendorFilter(std::move(vendors));
}

DefinitionOfferScope::~DefinitionOfferScope()
{
    setDefinitionMakerName(makerName_);
    setDefinitionVendorFilter(std::move(vendors_));
}

} // namespace vellora
