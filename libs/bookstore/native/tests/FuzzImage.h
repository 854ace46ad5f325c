#pragma once
// The fuzzer's inputs hold a book of the sector layout without the zeros between its blocks: the
// header, slot 0, slot 1 and the header's copy (64 bytes each), then the data area; so a mutation
// lands on bytes that are read instead of on 16 KiB of padding. An input of any other layout is the
// book's bytes as they are.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "BookCodec.h"

namespace fuzzimage {

constexpr std::size_t kBlock = 64;
constexpr std::size_t kCompactHead = 4 * kBlock;

inline bool IsSectorLayout(const std::uint8_t* d, std::size_t n)
{
    return n >= 10 && d[8] == pbk::kLayout2.version && d[9] == 0;
}

inline std::vector<std::uint8_t> Expand(const std::uint8_t* d, std::size_t n)
{
    if (!IsSectorLayout(d, n))
        return std::vector<std::uint8_t>(d, d + n);
    const pbk::Layout& l = pbk::kLayout2;
    std::vector<std::uint8_t> image(l.dataStart + (n > kCompactHead ? n - kCompactHead : 0), 0);
    const std::size_t at[4] = {0, l.slotOffset[0], l.slotOffset[1], l.headerCopy};
    for (std::size_t b = 0; b < 4 && b * kBlock < n; ++b)
        std::copy(d + b * kBlock, d + std::min(n, (b + 1) * kBlock), image.begin() + std::ptrdiff_t(at[b]));
    if (n > kCompactHead)
        std::copy(d + kCompactHead, d + n, image.begin() + l.dataStart);
    return image;
}

inline std::vector<std::uint8_t> Compact(const std::vector<std::uint8_t>& image)
{
    if (!IsSectorLayout(image.data(), image.size()) || image.size() < pbk::kLayout2.dataStart)
        return image;
    const pbk::Layout& l = pbk::kLayout2;
    std::vector<std::uint8_t> out;
    const std::size_t at[4] = {0, l.slotOffset[0], l.slotOffset[1], l.headerCopy};
    for (std::size_t a : at)
        out.insert(out.end(), image.begin() + std::ptrdiff_t(a), image.begin() + std::ptrdiff_t(a + kBlock));
    out.insert(out.end(), image.begin() + l.dataStart, image.end());
    return out;
}

}  // namespace fuzzimage
