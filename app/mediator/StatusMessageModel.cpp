#include "app/mediator/StatusMessageModel.h"

#include "ecu/transactions/EcuErrorText.h"

void StatusMessageModel::add(const korr::String& text, vellora::CommsMsgLevel level)
{
    messages_.push_back({text, level});
    changed.emit();
}

void StatusMessageModel::reportStatus(vellora::EcuError word)
{
    if (reported_ && word == lastReported_)
        return;
    reported_ = true;
    lastReported_ = word;
    const bool warning = (word & 0x2000) != 0;
    if (!warning && word == 55)
        return;
    add(vellora::ecuErrorMessage(word),
        warning ? vellora::CommsMsgWarning : vellora::CommsMsgError);
}

void StatusMessageModel::clear()
{
    messages_.clear();
    reported_ = false;
    changed.emit();
}
