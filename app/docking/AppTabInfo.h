#pragma once
// The tab information of an application page: the condition that enables the
// page. Pages create it with std::make_shared.
#include "ecu/formula/EnablerFormula.h"
#include "gui/windows/ClientTabInfo.h"

namespace txcore {

class AppTabInfo : public korr::gui::wx::ClientTabInfo
{
public:
    AppTabInfo();
    ~AppTabInfo() override;

    vellora::EnablerFormula& formula() { return formula_; }
    const vellora::EnablerFormula& formula() const { return formula_; }

private:
    vellora::EnablerFormula formula_;
};

} // namespace txcore
