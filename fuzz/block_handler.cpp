// The block protocol handler fed random replies: every operation it builds
// gets bytes and an error word from the input; it must end (complete once)
// or keep asking within its bounds, never crash, and never write more than
// block size bytes per block to its sink.
#include "ecu/comms/BlockXferHandler.h"
#include "ecu/comms/KorrComms.h"
#include "ecu/comms/KorrCommsRequest.h"
#include "ecu/comms/MemoryXferStream.h"
#include "ecu/commsapi/Operation.h"

#include <memory>

namespace {

class NoPortFactory : public vellora::KorrCommsFactory
{
public:
    NoPortFactory() : KorrCommsFactory(korr::String("FUZZ"), vellora::PortKind::Com, 19200) {}
    std::unique_ptr<vellora::comms::Port> createPort() override { return nullptr; }
};

class Host : public vellora::comms::KorrCommsRequest
{
public:
    using KorrCommsRequest::KorrCommsRequest;
    bool fillOp(vellora::Operation&) override { return false; }
    void onOpDone(vellora::Operation&, bool&) override {}
    bool hasWork() override { return false; }
    void complete(vellora::EcuError code) override
    {
        ++completions;
        KorrCommsRequest::complete(code);
    }
    int completions = 0;
};

struct Input
{
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t byte() { return n ? (--n, *p++) : 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vellora;
    static auto factory = std::make_shared<NoPortFactory>();
    static comms::KorrComms engine(CommsOwner{nullptr, nullptr}, factory);
    Input in{data, size};
    // Not the log download (8): its corrupted-log question needs the main thread.
    static const std::uint16_t codes[] = {5, 6, 7, 9, 10, 27, 31, 35, 37, 32};
    const std::uint16_t code = codes[in.byte() % 10];
    comms::MemoryXferStream sink;
    Host host(engine);
    comms::BlockXferHandler handler;
    handler.setFinishWithZ(in.byte() & 1);
    handler.start(&sink, code, 2, false, engine);
    for (int step = 0; step < 4000 && in.n > 0 && handler.isActive(); ++step) {
        Operation op;
        op.init(&host, nullptr);
        const bool control = handler.fillOp(op, engine, host);
        if (!control && !handler.fillDataOp(op, engine)) {
            if (in.byte() & 1)
                handler.cancel();
            continue;
        }
        for (int again = 1; again;) {
            const std::uint8_t length = in.byte();
            op.reply.assign(in.p, in.p + std::min<std::size_t>(length, in.n));
            in.p += op.reply.size();
            in.n -= op.reply.size();
            const std::uint8_t e = in.byte();
            op.error = e < 128 ? 0 : (EcuError(e) << 20) | (e & 0x7F);
            bool retry = false, drop = false;
            handler.threadNotify(op, engine, retry, drop);
            ++op.retryCount;
            if (retry)
                continue;
            bool resend = false;
            handler.onOpDone(op, engine, resend, host);
            again = resend && in.n > 0;
        }
    }
    if (host.completions > 1)
        __builtin_trap();
    if (handler.blockCount() && sink.memory().size() > std::uint64_t(handler.blockCount()) *
                                                           handler.blockSize())
        __builtin_trap();
    return 0;
}
