/*
 * Stands in for the user in tests of the installation flow. A test fills the answer queues first
 * and then runs the flow; a question appends what it was asked to a public list and takes the
 * front answer of its queue. An exhausted queue answers as a user who backs out, with Cancel or
 * false, so a flow that asks more often than expected ends instead of hanging. Progress windows
 * write into shared records that outlive them, which lets a test look at them after the flow has
 * released its window.
 */
#pragma once
// Prompts of the installation flow that answer from scripted lists and record
// what they were asked; a store in a temporary folder.
#include "app/installation/InstallPrompts.h"
#include "ecu/install/EcuInstallHandler.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace txcore::testing {

using korr::DialogAnswer;

// lines and errors run in parallel: errors[i] tells whether lines[i] was added as an error. The
// text of a run counts as a line without error.
struct RecordedProgress
{
    std::vector<korr::String> lines;
    std::vector<bool> errors;
    bool full = false;
    bool waited = false;
    bool closed = false;
};

class FakePrompts : public InstallPrompts
{
public:
    explicit FakePrompts(const korr::String& storeFolder) : handler(storeFolder) {}

    korr::String appDisplayName() const override { return L"TXv4"; }
    vellora::EcuInstallHandler& store() override { return handler; }

    DialogAnswer askTask(const TaskPrompt& prompt) override
    {
        // Recorded before the answer is looked up, so a prompt that falls back to Cancel is in the
        // list too.
        asked.push_back(prompt);
        if (taskAnswers.empty())
            return DialogAnswer::Cancel;
        const DialogAnswer answer = taskAnswers.front();
        taskAnswers.pop_front();
        return answer;
    }

    // Leaves choice untouched when no answer is left. Otherwise the folder is chosenFolder as the
    // test set it; it is not derived from the path.
    bool chooseFile(const FilePrompt& prompt, FileChoice& choice) override
    {
        filePrompts.push_back(prompt);
        if (fileAnswers.empty())
            return false;
        choice.path = fileAnswers.front();
        choice.folder = chosenFolder;
        fileAnswers.pop_front();
        return true;
    }

    korr::String lastFolder(const korr::String& key) override
    {
        // Only the key "vdf" is remembered. Other keys read back as empty, and storing under them
        // has no effect.
        return key == L"vdf" ? vdfFolder : korr::String();
    }
    void storeLastFolder(const korr::String& key, const korr::String& folder) override
    {
        if (key == L"vdf")
            vdfFolder = folder;
    }

    std::unique_ptr<InstallProgress> openProgress() override
    {
        progresses.push_back(std::make_shared<RecordedProgress>());
        // The window shares its record with progresses. It gets closeDuringRun by value, so a
        // later change of the flag affects only windows opened afterwards.
        return std::make_unique<Progress>(progresses.back(), closeDuringRun);
    }

    void announce(const Announcement& announcement) override
    {
        announcements.push_back(announcement);
    }

    bool pickInstalled(const vellora::EcuIdentity* preselect,
                       vellora::InstalledEcu& chosen) override
    {
        // A null preselect is recorded as the text "none", which keeps it apart from the JSON of
        // an identity.
        pickerPreselect.push_back(preselect ? preselect->toJson() : std::string("none"));
        if (pickAnswers.empty())
            return false;
        chosen = pickAnswers.front();
        pickAnswers.pop_front();
        return true;
    }

    bool searchFlowOpen() override { return searchOpen; }
    DialogAnswer runSearchFlow(const vellora::EcuIdentity& identity, bool skipSettings,
                               korr::String& chosenFile) override
    {
        // Just the skipSettings flag is kept; the identity searched for is not recorded.
        searches.push_back(skipSettings);
        if (searchAnswers.empty())
            return DialogAnswer::Cancel;
        chosenFile = searchAnswers.front();
        searchAnswers.pop_front();
        return DialogAnswer::Ok;
    }

    // The ids of the commands of the task prompt asked n-th.
    std::vector<DialogAnswer> commandIds(std::size_t n) const
    {
        std::vector<DialogAnswer> ids;
        // at throws when fewer than n + 1 prompts were asked, so a missing prompt fails the test
        // instead of reading past the end.
        for (const TaskCommand& c : asked.at(n).commands)
            ids.push_back(c.id);
        return ids;
    }

    vellora::EcuInstallHandler handler;
    std::vector<TaskPrompt> asked;
    std::deque<DialogAnswer> taskAnswers;
    std::vector<FilePrompt> filePrompts;
    std::deque<korr::String> fileAnswers;
    korr::String chosenFolder;
    korr::String vdfFolder;
    std::vector<std::shared_ptr<RecordedProgress>> progresses;
    bool closeDuringRun = false;
    std::vector<Announcement> announcements;
    std::vector<std::string> pickerPreselect;
    std::deque<vellora::InstalledEcu> pickAnswers;
    bool searchOpen = false;
    std::vector<bool> searches;
    std::deque<korr::String> searchAnswers;

private:
    class Progress : public InstallProgress
    {
    public:
        Progress(std::shared_ptr<RecordedProgress> record, bool closeDuringRun)
            : record_(std::move(record)), closeDuringRun_(closeDuringRun)
        {}
        bool run(const korr::String& message, const std::function<void()>& work) override
        {
            record_->lines.push_back(message);
            record_->errors.push_back(false);
            // The work runs synchronously and completes even with closeDuringRun set; the flag
            // only changes the result to false, as if the window had been closed meanwhile. An
            // exception of the work passes through to the caller, with the message already
            // recorded.
            work();
            return !closeDuringRun_;
        }
        void addLine(const korr::String& text, bool error) override
        {
            record_->lines.push_back(text);
            record_->errors.push_back(error);
        }
        void setFull() override { record_->full = true; }
        void waitForUser() override { record_->waited = true; }
        void close() override { record_->closed = true; }

    private:
        std::shared_ptr<RecordedProgress> record_;
        bool closeDuringRun_;
    };
};

} // namespace txcore::testing
