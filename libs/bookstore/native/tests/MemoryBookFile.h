#pragma once
// A book file in memory that records every change it receives, for the crash test and the fuzzer.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "BookFile.h"

struct FileOp
{
    enum Kind
    {
        Write,
        Truncate,
        Flush
    } kind;
    std::uint64_t offset = 0;         // Write: where; Truncate: the new size
    std::vector<std::uint8_t> bytes;  // Write: what
};

class MemoryBookFile : public pbk::IBookFile
{
public:
    MemoryBookFile() = default;
    explicit MemoryBookFile(std::vector<std::uint8_t> data) : data(std::move(data)) {}

    bool Read(std::uint64_t offset, void* buffer, std::size_t len, std::size_t* got) override
    {
        *got = 0;
        if (readFails && readFails(offset, len))
            return false;
        if (offset >= data.size())
            return true;
        *got = std::min<std::size_t>(len, data.size() - std::size_t(offset));
        if (*got > 0)
            std::memcpy(buffer, data.data() + offset, *got);
        return true;
    }
    bool Write(std::uint64_t offset, const void* src, std::size_t len) override
    {
        if (failWrites)
            return false;
        const auto* p = static_cast<const std::uint8_t*>(src);
        ops.push_back({FileOp::Write, offset, std::vector<std::uint8_t>(p, p + len)});
        const Fault f = fault ? fault(ops.back(), ops.size() - 1) : Fault::None;
        if (f != Fault::FailNothingWritten)
            Apply(data, ops.back(), len);
        return f == Fault::None;
    }
    bool Flush() override
    {
        ops.push_back({FileOp::Flush, 0, {}});
        return !fault || fault(ops.back(), ops.size() - 1) == Fault::None;
    }
    bool Size(std::uint64_t* size) override
    {
        *size = data.size();
        return true;
    }
    bool Truncate(std::uint64_t size) override
    {
        ops.push_back({FileOp::Truncate, size, {}});
        Apply(data, ops.back(), 0);
        return true;
    }
    int Lock(bool) override { return pbk::kOk; }
    void Unlock() override {}

    // Applies an operation to an image; a write only with its first `prefix` bytes (a torn write).
    static void Apply(std::vector<std::uint8_t>& image, const FileOp& op, std::size_t prefix)
    {
        if (op.kind == FileOp::Write) {
            const std::size_t end = std::size_t(op.offset) + prefix;
            if (image.size() < end)
                image.resize(end, 0);
            std::copy(op.bytes.begin(), op.bytes.begin() + std::ptrdiff_t(prefix),
                      image.begin() + std::ptrdiff_t(op.offset));
        } else if (op.kind == FileOp::Truncate) {
            image.resize(std::size_t(op.offset), 0);
        }
    }

    std::vector<std::uint8_t> data;
    std::vector<FileOp> ops;
    bool failWrites = false;
    // Injected failures: asked for every write and flush (with its index in ops).
    enum class Fault
    {
        None,
        FailNothingWritten,
        FailButWritten
    };
    std::function<Fault(const FileOp&, std::size_t)> fault;
    // Injected read errors: a read of len bytes at offset fails when this answers true.
    std::function<bool(std::uint64_t offset, std::size_t len)> readFails;
};
