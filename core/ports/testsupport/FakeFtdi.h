/*
 * Replaces the driver's function table with static functions that act on plain structs, for as
 * long as a FakeFtdi exists. The functions have no context argument, so those that need the device
 * list find it through one static pointer, which allows one fake at a time. A handle is the
 * address of an element of devices. A test sets fields to shape the answers, lets the code under
 * test make its driver calls, then reads the fields back.
 */
#pragma once
// A stand-in for the FTDI driver library: devices with a description, an
// input queue and a record of what was written. Install one per test.
#include "platform/ftdi/Ftd2xx.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace korr::testing {

namespace ft = platform::ftdi;

struct FakeFtdiDevice
{
    std::string description;
    std::string serial;
    std::uint32_t location = 0;
    // Makes an open fail as if someone else held the device. The test sets it; the fake's own
    // opens and closes change just the flag below.
    bool inUse = false;
    bool open = false;
    bool gone = false; // unplugged while open
    std::deque<std::uint8_t> input;
    std::string written;
    unsigned long modemStatus = 0;
    unsigned long baud = 0;
    // Stop bits and parity start at -1 because 0 is a value the driver call can set, so a test can
    // tell that nothing was set.
    int wordLength = 0, stopBits = -1, parity = -1;
    std::uint16_t flow = 0;
    unsigned long readTimeout = 0, writeTimeout = 0;
    // A lower limit produces short writes that still return FT_OK.
    std::uint32_t writeLimit = 0xFFFFFFFF; // bytes taken per write
    int rtsPulses = 0;
    // A read the input does not fill waits the read time-out, as the driver
    // does.
    bool waitsOnShortRead = false;
};

class FakeFtdi
{
public:
    std::vector<FakeFtdiDevice> devices;
    int rescans = 0;

    FakeFtdi() : installed_(&table) { current() = this; }
    // The pointer is cleared before the hook ends, so code using the driver must have finished by
    // now.
    ~FakeFtdi() { current() = nullptr; }

    // The reference lasts until the next add.
    FakeFtdiDevice& add(std::string description, std::string serial, std::uint32_t location = 0)
    {
        // Growing the vector can move its elements, which would invalidate open handles as well as
        // references. Add the devices before one is opened.
        devices.push_back({});
        devices.back().description = std::move(description);
        devices.back().serial = std::move(serial);
        devices.back().location = location;
        return devices.back();
    }

private:
    static FakeFtdi*& current()
    {
        static FakeFtdi* fake = nullptr;
        return fake;
    }
    // The common check for a usable handle: null, closed and unplugged devices all give null, and
    // the callers turn that into their error status.
    static FakeFtdiDevice* dev(ft::FtHandle h)
    {
        auto* d = static_cast<FakeFtdiDevice*>(h);
        return d && d->open && !d->gone ? d : nullptr;
    }

    static ft::FtStatus createList(std::uint32_t* count)
    {
        ++current()->rescans;
        *count = static_cast<std::uint32_t>(current()->devices.size());
        return ft::FT_OK;
    }
    static ft::FtStatus detail(std::uint32_t i, std::uint32_t*, std::uint32_t*, std::uint32_t*,
                               std::uint32_t* location, void* serial, void* description,
                               ft::FtHandle*)
    {
        // An index past the end throws instead of returning a status, so callers must stay below
        // the count from createList.
        const auto& d = current()->devices.at(i);
        // Shorter texts are padded with nulls. One that fills the 15 or 63 characters gets no
        // terminator, so the caller's next byte must already be zero.
        std::strncpy(static_cast<char*>(serial), d.serial.c_str(), 15);
        std::strncpy(static_cast<char*>(description), d.description.c_str(), 63);
        *location = d.location;
        return ft::FT_OK;
    }
    static ft::FtStatus open(int i, ft::FtHandle* h)
    {
        auto& list = current()->devices;
        // The sign is tested first, since a negative index would become a huge one in the cast.
        if (i < 0 || static_cast<std::size_t>(i) >= list.size())
            return ft::FT_DEVICE_NOT_FOUND;
        auto& d = list[static_cast<std::size_t>(i)];
        if (d.inUse || d.open)
            return ft::FT_DEVICE_NOT_OPENED;
        d.open = true;
        *h = &d;
        return ft::FT_OK;
    }
    static ft::FtStatus close(ft::FtHandle h)
    {
        // Does not go through dev, which gives null for an unplugged device: that one must still
        // be closable.
        static_cast<FakeFtdiDevice*>(h)->open = false;
        return ft::FT_OK;
    }
    static ft::FtStatus setBaud(ft::FtHandle h, unsigned long baud)
    {
        auto* d = dev(h);
        if (!d)
            return ft::FT_INVALID_HANDLE;
        // 3000000 is accepted and 3000001 refused, and a refusal leaves the earlier rate in place.
        if (baud > 3000000)
            return ft::FT_INVALID_BAUD_RATE;
        d->baud = baud;
        return ft::FT_OK;
    }
    static ft::FtStatus setData(ft::FtHandle h, std::uint8_t bits, std::uint8_t stop,
                                std::uint8_t parity)
    {
        auto* d = dev(h);
        if (!d)
            return ft::FT_INVALID_HANDLE;
        // Checked before anything is stored, so a refused call changes none of the three fields.
        if (parity > 4)
            return ft::FT_INVALID_PARAMETER;
        d->wordLength = bits;
        d->stopBits = stop;
        d->parity = parity;
        return ft::FT_OK;
    }
    static ft::FtStatus setFlow(ft::FtHandle h, std::uint16_t flow, std::uint8_t, std::uint8_t)
    {
        auto* d = dev(h);
        if (!d)
            return ft::FT_INVALID_HANDLE;
        d->flow = flow;
        return ft::FT_OK;
    }
    static ft::FtStatus setTimeouts(ft::FtHandle h, unsigned long r, unsigned long w)
    {
        auto* d = dev(h);
        if (!d)
            return ft::FT_INVALID_HANDLE;
        d->readTimeout = r;
        d->writeTimeout = w;
        return ft::FT_OK;
    }
    static ft::FtStatus read(ft::FtHandle h, void* buffer, std::uint32_t size, std::uint32_t* done)
    {
        auto* d = dev(h);
        *done = 0;
        if (!d)
            return ft::FT_IO_ERROR;
        // Stops at the size asked for or when the input runs out. With 2 bytes queued and 4
        // wanted, done is 2 and the status is still FT_OK, so callers must compare the count.
        while (*done < size && !d->input.empty()) {
            static_cast<std::uint8_t*>(buffer)[(*done)++] = d->input.front();
            d->input.pop_front();
        }
        // Sleeps the whole time-out even if part of the data was there; bytes taken before the
        // sleep are still returned.
        if (*done < size && d->waitsOnShortRead)
            std::this_thread::sleep_for(std::chrono::milliseconds(d->readTimeout));
        return ft::FT_OK;
    }
    static ft::FtStatus write(ft::FtHandle h, const void* data, std::uint32_t size,
                              std::uint32_t* done)
    {
        auto* d = dev(h);
        *done = 0;
        if (!d)
            return ft::FT_IO_ERROR;
        *done = std::min(size, d->writeLimit);
        // With a limit of 4, a write of 10 records the first 4 bytes and reports 4.
        d->written.append(static_cast<const char*>(data), *done);
        return ft::FT_OK;
    }
    static ft::FtStatus purge(ft::FtHandle h, unsigned long mask)
    {
        auto* d = dev(h);
        if (!d)
            return ft::FT_IO_ERROR;
        // A purge of the other direction leaves written alone, so the test's record survives it.
        if (mask & ft::FT_PURGE_RX)
            d->input.clear();
        return ft::FT_OK;
    }
    static ft::FtStatus queue(ft::FtHandle h, std::uint32_t* n)
    {
        auto* d = dev(h);
        if (!d)
            return ft::FT_IO_ERROR;
        *n = static_cast<std::uint32_t>(d->input.size());
        return ft::FT_OK;
    }
    static ft::FtStatus modem(ft::FtHandle h, unsigned long* status)
    {
        auto* d = dev(h);
        if (!d)
            return ft::FT_IO_ERROR;
        *status = d->modemStatus;
        return ft::FT_OK;
    }
    static ft::FtStatus setRts(ft::FtHandle h)
    {
        // Counts a pulse when RTS is set; clearing it is not recorded.
        if (auto* d = dev(h))
            ++d->rtsPulses;
        return ft::FT_OK;
    }
    static ft::FtStatus clrRts(ft::FtHandle) { return ft::FT_OK; }

    // Filled by position, so the order must follow the members of Ftd2xxFunctions. Swapping setRts
    // and clrRts would still compile, as their signatures are the same.
    static constexpr ft::Ftd2xxFunctions table = {
        createList, detail, open,  close, setBaud, setData, setFlow, setTimeouts,
        read,       write,  purge, queue, modem,   setRts,  clrRts,
    };
    // Declared last and so destroyed first: the table is out of use before the devices are freed.
    const ft::Ftd2xxHook::Scope installed_;
};

} // namespace korr::testing
