#include "app/sequencer/SeqItemRunProcess.h"

#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/properties/TextPolicies.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/process/Process.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

namespace txcore {

using korr::String;
using korr::translate;

namespace {

// The shell that runs scripts: it reads the script file, never a command
// text.
const wchar_t* const kShell = L"/bin/sh";

// An argument in double quotes as the command-line splitter reads it back:
// backslashes before a quote doubled, quotes escaped.
String quoteArgument(const String& text)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : text.toStdWString()) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return String(out);
}

String statusText(korr::ProcessStatus status, int exitCode)
{
    switch (status) {
    case korr::ProcessStatus::FailedToStart:
        return String("process failed to start");
    case korr::ProcessStatus::Closed:
        return String("process closed");
    case korr::ProcessStatus::Terminated:
        return String("process killed");
    case korr::ProcessStatus::Crashed: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(exitCode));
        return String("process crashed, with exception code 0x") + String(hex);
    }
    default:
        return String();
    }
}

} // namespace

SeqItemRunProcess::SeqItemRunProcess(SequencerModel* model) : SeqItem(model)
{
    setDefaultDescription(translate("Run Process"));
}

SeqItemRunProcess::~SeqItemRunProcess()
{
    if (korr::Process* p = process_.get()) {
        p->outputAvailable.disconnect(this);
        p->statusSignal.disconnect(this);
    }
    dropCapture();
}

void SeqItemRunProcess::changed()
{
    if (SequencerModel* m = model())
        m->notifyItemChanged(this);
}

void SeqItemRunProcess::setBatch(bool on)
{
    isBatch_ = on;
    changed();
}

void SeqItemRunProcess::setProgram(const String& path)
{
    program_ = path;
    changed();
}

void SeqItemRunProcess::setArguments(const String& text)
{
    arguments_ = text;
    changed();
}

void SeqItemRunProcess::setOutputVariable(const String& name)
{
    outputVariable_ = name;
    changed();
}

void SeqItemRunProcess::setTraceOutput(bool on)
{
    traceOutput_ = on;
    changed();
}

void SeqItemRunProcess::setCheckMethod(SeqValueCheckMethod method)
{
    checkMethod_ = method;
    changed();
}

void SeqItemRunProcess::setCheckCode(int code)
{
    checkCode_ = code;
    changed();
}

void SeqItemRunProcess::setOutputFile(const String& path)
{
    outputFile_ = path;
    changed();
}

String SeqItemRunProcess::commandLine(bool batch, const String& program, const String& arguments)
{
    if (batch)
        return quoteArgument(String(kShell)) + String(L" ") + quoteArgument(program) + arguments;
    return String(L"\"") + program + String(L"\"") + arguments;
}

String SeqItemRunProcess::resolvePath(const String& path)
{
    const String absolute =
        korr::isAbsolutePath(path) ? path : korr::combinePath(korr::applicationFolder(), path);
    return korr::fullPathName(absolute);
}

void SeqItemRunProcess::defineProperties(korr::PropertyModel& model)
{
    using korr::describeProperty;
    SeqItem::defineProperties(model);

    korr::PropertyCategory* vars = model.findOrAddCategory(String("vars"), translate("Variables"));
    auto outVar = korr::makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty("proc_outvar", translate("Process Output"),
                         String(translate("Name of variable name in which the standard "
                                          "output/error of the process is stored.  This is "
                                          "limited to ~%0 KiB."))
                             .arg(int(kOutputVariableLimit / 1024))
                             .str()),
        [this] { return outputVariable_; }, [this](const String& v) { setOutputVariable(v); });
    model.addProperty(outVar.get(), vars);

    korr::PropertyCategory* process =
        model.findOrAddCategory(String("process"), translate("Process"));
    auto batch = korr::makeProperty(
        korr::BoolPropertyPolicy(),
        describeProperty("is_batch", translate("Is Batch File"),
                         translate("Process as a shell script by passing it to /bin/sh.")),
        [this] { return isBatch_; }, [this](bool v) { setBatch(v); });
    model.addProperty(batch.get(), process);

    korr::FilenamePolicy programPolicy;
    programPolicy.title = translate("Select Program / Batch");
    programPolicy.filter = String("*.*|*.*");
    programPolicy.flags = 0x11;
    auto program = korr::makeProperty(
        programPolicy,
        describeProperty("proc_program", translate("Program"),
                         translate("Executable / batch file to run.  For batch files, se the 'Is "
                                   "Batch File' property to true.") +
                             macroHelp()),
        [this] { return program_; }, [this](const String& v) { setProgram(v); });
    model.addProperty(program.get(), process);

    auto args = korr::makeProperty(
        korr::StringPropertyPolicy(),
        describeProperty("proc_args", translate("Arguments"), translate("Command line arguments.")),
        [this] { return arguments_; }, [this](const String& v) { setArguments(v); });
    model.addProperty(args.get(), process);

    korr::PropertyCategory* result =
        model.findOrAddCategory(String("process_result"), translate("Process Result"));
    korr::EnumPolicy<SeqValueCheckMethod> methodPolicy;
    methodPolicy.setDefault(SeqValueCheckMethod::EqualTo);
    auto method = korr::makeProperty(
        methodPolicy,
        describeProperty("check_method", translate("Check Method"),
                         translate("Method for comparing process exit code with check result "
                                   "code")),
        [this] { return checkMethod_; }, [this](SeqValueCheckMethod v) { setCheckMethod(v); });
    model.addProperty(method.get(), result);

    auto code = korr::makeProperty(
        korr::SignedIntPolicy(),
        describeProperty("check_code", translate("Check Code"),
                         translate("Value to comparing with process exit code")),
        [this] { return checkCode_; }, [this](int v) { setCheckCode(v); });
    model.addProperty(code.get(), result);

    korr::YesNoPolicy tracePolicy;
    tracePolicy.setDefault(true);
    auto trace = korr::makeProperty(
        tracePolicy,
        describeProperty("trace_output", translate("Trace Output"),
                         translate("Write standard output/error of the process to trace window.")),
        [this] { return traceOutput_; }, [this](bool v) { setTraceOutput(v); });
    model.addProperty(trace.get(), result);

    korr::FilenamePolicy filePolicy;
    filePolicy.title = translate("Select Output File");
    filePolicy.filter = String("*.*|*.*");
    filePolicy.flags = 6;
    auto file = korr::makeProperty(
        filePolicy,
        describeProperty("file_output", translate("Output File"),
                         translate("Write standard output/error of the process to a file.  If "
                                   "the file exits, it will be overwritten.") +
                             macroHelp()),
        [this] { return outputFile_; }, [this](const String& v) { setOutputFile(v); });
    model.addProperty(file.get(), result);
}

bool SeqItemRunProcess::openCapture(const String& path, String& error)
{
    // The file is made empty first, so that it exists (and holds nothing
    // old) even when the process then does not start.
    if (!korr::writeFile(path, "", 0)) {
        error = String::fromUtf8(std::strerror(errno));
        return false;
    }
    try {
        captureTemp_ = korr::GenerateTemporaryFileName(String("cap"), korr::folderOf(path));
    } catch (const std::exception& e) {
        error = String::fromUtf8(e.what());
        return false;
    }
    capture_ = std::fopen(captureTemp_.toUtf8().c_str(), "wb");
    if (!capture_) {
        error = String::fromUtf8(std::strerror(errno));
        korr::deleteFile(captureTemp_);
        captureTemp_.clear();
        return false;
    }
    captureTarget_ = path;
    return true;
}

void SeqItemRunProcess::finishCapture()
{
    if (!capture_)
        return;
    const bool flushed = std::fflush(capture_) == 0;
    const bool written = std::fclose(capture_) == 0 && flushed;
    capture_ = nullptr;
    if (!written || !korr::moveFile(captureTemp_, captureTarget_, true)) {
        korr::deleteFile(captureTemp_);
        trace(String(translate("Failed to write process capture output file: %0"))
                  .arg(captureTarget_)
                  .str());
    }
    captureTemp_.clear();
    captureTarget_.clear();
}

void SeqItemRunProcess::dropCapture()
{
    if (!capture_)
        return;
    std::fclose(capture_);
    capture_ = nullptr;
    korr::deleteFile(captureTemp_);
    captureTemp_.clear();
    captureTarget_.clear();
}

void SeqItemRunProcess::run()
{
    stopProcess();
    outputBuffer_.clear();
    dropCapture();
    SequencerEnv* e = env();
    const auto expand = [e](const String& text, bool& ok) {
        ok = true;
        return e ? e->expandMacros(text, &ok) : text;
    };

    bool ok = true;
    const String file = expand(outputFile_, ok);
    if (!ok) {
        fail(String(translate("Failed to process macros in output file name: %0"))
                 .arg(outputFile_)
                 .str());
        return;
    }
    if (!file.empty()) {
        const String path = resolvePath(file);
        String error;
        if (!openCapture(path, error)) {
            fail(String(translate("Failed to open process capture output file:\n%0\n\n %1"))
                     .arg(path)
                     .arg(error)
                     .str());
            return;
        }
    }

    const String program = expand(program_, ok);
    if (!ok) {
        // Going on would start the program's own folder.
        dropCapture();
        fail(String(translate("Failed to process macros in program path: %0")).arg(program_).str());
        return;
    }
    const String arguments = expand(arguments_, ok);
    if (!ok) {
        dropCapture();
        fail(String(translate("Failed to process macros in arguments: %0")).arg(arguments_).str());
        return;
    }

    if (korr::Process* old = process_.get()) {
        old->outputAvailable.disconnect(this);
        old->statusSignal.disconnect(this);
    }
    process_ = korr::RefCountedGuardedPtr<korr::Process>(new korr::Process);
    process_->setMergeErrorOutput(true);
    process_->outputAvailable.connect(this, &SeqItemRunProcess::onProcessOutput);
    process_->statusSignal.connect(this, &SeqItemRunProcess::onProcessFinished);
    try {
        process_->start(commandLine(isBatch_, resolvePath(program), arguments));
    } catch (const std::exception& ex) {
        process_->outputAvailable.disconnect(this);
        process_->statusSignal.disconnect(this);
        process_.reset();
        dropCapture();
        fail(translate("Failed to start process: ") + String::fromUtf8(ex.what()));
    }
}

void SeqItemRunProcess::onProcessOutput()
{
    korr::Process* p = process_.get();
    if (!p)
        return;
    const std::string chunk = p->takeOutput();
    if (chunk.empty())
        return;
    if (traceOutput_) {
        std::size_t length = chunk.size();
        if (length >= 2 && chunk[length - 2] == '\r' && chunk[length - 1] == '\n')
            length -= 2;
        else if (chunk[length - 1] == '\n')
            length -= 1;
        if (SequencerModel* m = model())
            m->trace(String::fromUtf8(chunk.substr(0, length)));
    }
    // Held to the limit: one chunk may hold all the process has written.
    if (!outputVariable_.empty() && outputBuffer_.size() < kOutputVariableLimit)
        outputBuffer_.append(chunk, 0, kOutputVariableLimit - outputBuffer_.size());
    if (capture_)
        std::fwrite(chunk.data(), 1, chunk.size(), capture_);
}

void SeqItemRunProcess::onProcessFinished(int exitCode, korr::ProcessStatus status)
{
    // What the last read left behind comes before the end.
    onProcessOutput();
    finishCapture();
    if (!outputVariable_.empty())
        if (SequencerEnv* e = env())
            e->setVariable(outputVariable_, korr::Variant(String::fromUtf8(outputBuffer_)));
    if (status == korr::ProcessStatus::Exited) {
        if (checkValue(checkMethod_, exitCode, checkCode_))
            pass();
        else
            fail(String(translate("Process returned an unexpected exit code: (%0)"))
                     .arg(exitCode)
                     .str());
        return;
    }
    fail(translate("Process did not finish normally: ") + statusText(status, exitCode));
}

void SeqItemRunProcess::stopProcess()
{
    korr::Process* p = process_.get();
    if (!p || !p->isRunning() || p->hasChildEnded())
        return;
    p->close();
    for (int i = 0; i < kCloseWaits && !p->hasChildEnded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!p->hasChildEnded()) {
        p->terminate();
        fail(translate("Process killed"));
    } else {
        fail(translate("Process closed"));
    }
}

void SeqItemRunProcess::cancel()
{
    stopProcess();
}

} // namespace txcore
