#pragma once
// The Prompt step: stops the sequence until the operator answers. It opens a
// modeless task dialog over the sequencer view with a title, an icon, a main
// instruction and a content text (both with macros expanded; a text whose
// expansion fails is shown empty), up to 16 command buttons (caption and
// sub-text expanded, each with an icon) and up to 16 common buttons. Each
// button carries a result code; closing the window from its title bar or
// with Escape gives the Cancel Result Code. The code goes to the step's
// result variable and is checked against the Check Result Code.
//
// Lowering a button count keeps the buttons beyond it, so raising it again
// brings them back. A new step has Yes (marked default) and No. In the
// sequence file the counts and icons travel in the step's own record before
// the properties; every shown button's Default mark is written, so loading
// gives each button its mark back. A stored icon list shorter than the
// button count is filled with the default button icon; longer lists and
// counts are held to 16. Main thread only.
#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqValueCheck.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/signals/Signal.h"
#include "core/foundation/ui/DialogAnswer.h"
#include "gui/windows/TaskDialog.h"

#include <cstdint>
#include <vector>

namespace txcore {

class SeqItemPrompt : public SeqItem
{
public:
    static constexpr unsigned kMaxButtons = 16;
    static constexpr int kYes = korr::dialogAnswerId(korr::DialogAnswer::Yes);
    static constexpr int kNo = korr::dialogAnswerId(korr::DialogAnswer::No);
    static constexpr int kCancel = korr::dialogAnswerId(korr::DialogAnswer::Cancel);

    explicit SeqItemPrompt(SequencerModel* model);
    ~SeqItemPrompt() override;

    const korr::String& title() const { return info_.title; }
    void setTitle(const korr::String& text);
    const korr::String& mainInstruction() const { return info_.heading; }
    void setMainInstruction(const korr::String& text);
    const korr::String& content() const { return info_.text; }
    void setContent(const korr::String& text);
    const korr::gui::wx::Icon& promptIcon() const { return promptIcon_; }
    void setPromptIcon(const korr::gui::wx::Icon& icon);
    SeqValueCheckMethod checkMethod() const { return checkMethod_; }
    void setCheckMethod(SeqValueCheckMethod method);
    int checkCode() const { return checkCode_; }
    void setCheckCode(int code);
    int cancelCode() const { return cancelCode_; }
    void setCancelCode(int code);
    int minWidth() const { return minWidth_; }
    void setMinWidth(int width);
    int minHeight() const { return minHeight_; }
    void setMinHeight(int height);
    unsigned buttonCount() const { return buttonCount_; }
    void setButtonCount(unsigned n);
    unsigned commonButtonCount() const { return commonButtonCount_; }
    void setCommonButtonCount(unsigned n);

    // Command button i (0-based): a read beyond the list gives an empty
    // text, -1 or false, a write beyond it is ignored.
    korr::String buttonCaption(unsigned i) const;
    void setButtonCaption(unsigned i, const korr::String& text);
    korr::String buttonSubText(unsigned i) const;
    void setButtonSubText(unsigned i, const korr::String& text);
    korr::gui::wx::Icon buttonIcon(unsigned i) const;
    void setButtonIcon(unsigned i, const korr::gui::wx::Icon& icon);
    int buttonResult(unsigned i) const;
    void setButtonResult(unsigned i, int code);
    bool buttonDefault(unsigned i) const;
    void setButtonDefault(unsigned i, bool on);
    // Common button j.
    korr::String commonButtonCaption(unsigned j) const;
    void setCommonButtonCaption(unsigned j, const korr::String& text);
    int commonButtonResult(unsigned j) const;
    void setCommonButtonResult(unsigned j, int code);
    bool commonButtonDefault(unsigned j) const;
    void setCommonButtonDefault(unsigned j, bool on);

    // The open window, or null.
    korr::gui::wx::TaskDialog* dialog() const { return dialog_.get(); }

    void defineProperties(korr::PropertyModel& model) override;
    void serialize(korr::Archive& archive) override;

protected:
    void run() override;
    void cancel() override;

private:
    void changed();
    void onDialogClosed();
    void closeDialog();

    korr::gui::wx::TaskDialogInfo info_;
    std::vector<korr::gui::wx::ButtonDescription> buttons_;
    std::vector<korr::gui::wx::ButtonDescription> commonButtons_;
    std::vector<korr::gui::wx::Icon> buttonIcons_;
    korr::gui::wx::Icon promptIcon_;
    SeqValueCheckMethod checkMethod_ = SeqValueCheckMethod::EqualTo;
    int checkCode_ = kYes;
    int cancelCode_ = kCancel;
    unsigned buttonCount_ = 2;
    unsigned commonButtonCount_ = 0;
    int minWidth_ = 300;
    int minHeight_ = 200;
    korr::GuardedPtr<korr::gui::wx::TaskDialog> dialog_;
    korr::SignalConnectionTemporary closedConnection_;
};

} // namespace txcore
