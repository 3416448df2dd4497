#pragma once
// The digests with which the ECU definition archive checks its contents:
// plain hashes (none, SHA-1 of 20 bytes, SHA-256 of 32 bytes) and keyed ones
// (none, HMAC-SHA-256 of 32 bytes), each over the next `length` bytes of a
// stream read through a window of it, so that nothing beyond them is read.
// Reading past the end of the stream raises the stream's EReadError. The
// objects hold no state; any thread.
#include "core/foundation/streams/Stream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vellora {

using DigestBytes = std::vector<std::uint8_t>;

class EcuDefHash
{
public:
    virtual ~EcuDefHash() = default;
    virtual int digestSize() const = 0;
    virtual DigestBytes digest(korr::TStream& stream, std::uint64_t length) const = 0;
};

class EcuDefHash_None : public EcuDefHash
{
public:
    int digestSize() const override { return 0; }
    DigestBytes digest(korr::TStream& stream, std::uint64_t length) const override { return {}; }
};

class EcuDefHash_SHA1 : public EcuDefHash
{
public:
    // The size of the digest it gives: 20.
    int digestSize() const override { return 20; }
    DigestBytes digest(korr::TStream& stream, std::uint64_t length) const override;
};

class EcuDefHash_SHA256 : public EcuDefHash
{
public:
    int digestSize() const override { return 32; }
    DigestBytes digest(korr::TStream& stream, std::uint64_t length) const override;
};

class EcuDefHMAC
{
public:
    virtual ~EcuDefHMAC() = default;
    virtual int digestSize() const = 0;
    virtual DigestBytes digest(const DigestBytes& key, korr::TStream& stream,
                               std::uint64_t length) const = 0;
};

class EcuDefHMAC_None : public EcuDefHMAC
{
public:
    int digestSize() const override { return 0; }
    DigestBytes digest(const DigestBytes& key, korr::TStream& stream,
                       std::uint64_t length) const override
    {
        return {};
    }
};

class EcuDefHMAC_SHA256 : public EcuDefHMAC
{
public:
    int digestSize() const override { return 32; }
    // Feeds the bytes in chunks of at most 8192.
    DigestBytes digest(const DigestBytes& key, korr::TStream& stream,
                       std::uint64_t length) const override;
};

} // namespace vellora
