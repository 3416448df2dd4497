#pragma once
// The Run Process step: runs a program (or, with Is Batch File, a shell
// script through /bin/sh) with an argument text, both subject to macros,
// and judges the exit code by a check method. The program is started by its
// argument vector (the command line is split, never read by a shell): the
// quoted program path followed by the argument text as it stands, so an
// argument that is to stand apart begins with its own blank. Relative paths
// are taken from the program's own folder.
//
// While the process runs, standard output and error (merged) go to the
// trace pane (one entry per chunk, one trailing line break dropped), to an
// output variable (at most 1 MiB; written whenever the process ends) and to a capture file (made empty before the start, filled through
// a temporary file beside it that replaces it when the process ends).
//
// Cancel asks the process to close (SIGTERM) and waits up to about 10 s on
// the main thread before it kills it. Process output only reaches the
// variable, the trace and the file: it is never expanded or run. Main
// thread only.
#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqValueCheck.h"
#include "core/foundation/base/GuardedObject.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace korr {
class Process;
enum class ProcessStatus : int;
} // namespace korr

namespace txcore {

class SeqItemRunProcess : public SeqItem
{
public:
    // The most bytes of output the variable takes.
    static constexpr std::size_t kOutputVariableLimit = 0x100000;
    // Waits of 100 ms for a process asked to close before it is killed.
    static constexpr int kCloseWaits = 100;

    explicit SeqItemRunProcess(SequencerModel* model);
    ~SeqItemRunProcess() override;

    bool isBatch() const { return isBatch_; }
    void setBatch(bool on);
    const korr::String& program() const { return program_; }
    void setProgram(const korr::String& path);
    const korr::String& arguments() const { return arguments_; }
    void setArguments(const korr::String& text);
    const korr::String& outputVariable() const { return outputVariable_; }
    void setOutputVariable(const korr::String& name);
    bool traceOutput() const { return traceOutput_; }
    void setTraceOutput(bool on);
    SeqValueCheckMethod checkMethod() const { return checkMethod_; }
    void setCheckMethod(SeqValueCheckMethod method);
    int checkCode() const { return checkCode_; }
    void setCheckCode(int code);
    const korr::String& outputFile() const { return outputFile_; }
    void setOutputFile(const korr::String& path);

    // The process of the current or last run, or null.
    korr::Process* process() const { return process_.get(); }
    // The output the variable collected in this run.
    const std::string& outputBuffer() const { return outputBuffer_; }

    // The command line a run starts for the expanded, absolute program path
    // and the expanded arguments.
    static korr::String commandLine(bool batch, const korr::String& program,
                                    const korr::String& arguments);
    // A path made absolute from the program's folder, "." and ".." resolved.
    static korr::String resolvePath(const korr::String& path);

    void defineProperties(korr::PropertyModel& model) override;

    // Ends a running process: close, then kill after about 10 s; fails the
    // step with "Process closed" or "Process killed".
    void stopProcess();

protected:
    void run() override;
    void cancel() override;

private:
    void changed();
    void onProcessOutput();
    void onProcessFinished(int exitCode, korr::ProcessStatus status);
    // The capture file: made empty, then written through a temporary file.
    bool openCapture(const korr::String& path, korr::String& error);
    void finishCapture();
    void dropCapture();

    bool isBatch_ = false;
    korr::String program_;
    korr::String arguments_;
    korr::String outputVariable_;
    bool traceOutput_ = true;
    SeqValueCheckMethod checkMethod_ = SeqValueCheckMethod::EqualTo;
    int checkCode_ = 0;
    korr::RefCountedGuardedPtr<korr::Process> process_;
    std::string outputBuffer_;
    korr::String outputFile_;
    std::FILE* capture_ = nullptr;
    korr::String captureTarget_;
    korr::String captureTemp_;
};

} // namespace txcore
