#pragma once
// The model proxy of the grid and graph views: all of its behaviour is
// AbstractMetaObjectModelProxy's.
#include "app/calmodel/AbstractMetaObjectModelProxy.h"

namespace korr {

class MetaObjectModelProxy final : public AbstractMetaObjectModelProxy
{
public:
    MetaObjectModelProxy() = default;
    ~MetaObjectModelProxy() override;
};

} // namespace korr
