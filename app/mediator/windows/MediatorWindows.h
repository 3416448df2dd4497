#pragma once
// txcore::MediatorWindows: the ECU mediator's windows (IMediatorDialogs) on
// the toolkit: each run's EcuProgressDialog (destroyed when it closes), the
// safety warning before a connect and the error box. The task dialogs and
// notifications of ECU events keep the interface's defaults until their
// windows join. Main thread only.
#include "app/mediator/IMediatorDialogs.h"

namespace korr {
class UserSettings;
}

namespace txcore {

class MediatorWindows : public IMediatorDialogs
{
public:
    // `settings` null: the application's user settings (the safety warning
    // keeps its box there).
    explicit MediatorWindows(korr::UserSettings* settings = nullptr) : settings_(settings) {}

    IEcuProgressView* createProgressDialog(const korr::String& message,
                                           vellora::EcuTransaction* transaction,
                                           const vellora::TransactionSignals& signals) override;
    void destroyProgressDialog(IEcuProgressView* dialog) override;
    bool confirmSafetyWarning() override;
    void showError(const korr::String& text) override;

private:
    korr::UserSettings* settings_;
};

} // namespace txcore
