#pragma once

// The steps of the label hash one at a time, forward and backward. The running state after
// each byte is reused for every continuation of a prefix, and since the per-byte step and the
// closing mix are bijections on 32 bits, a target can be walked back over a known tail.

#include <cstdint>
#include <string_view>

namespace label_hash_steps {

// The multiplicative inverse of an odd number modulo 2^32 (Newton's iteration).
constexpr std::uint32_t InverseOf(std::uint32_t odd) {
    std::uint32_t x = odd;  // correct to 3 bits; each round doubles that
    for (int i = 0; i < 4; ++i) x *= 2u - odd * x;
    return x;
}

// Undoes h ^= h >> shift.
constexpr std::uint32_t UndoShiftXor(std::uint32_t h, int shift) {
    std::uint32_t x = h;
    for (int done = shift; done < 32; done += shift) x = h ^ (x >> shift);
    return x;
}

constexpr std::uint32_t FoldByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 0x20u : c;
}

// One byte into the running state: h += b; h += h << 10; h ^= h >> 6.
constexpr std::uint32_t Step(std::uint32_t h, unsigned char c) {
    h += FoldByte(c);
    h *= 1025u;
    return h ^ (h >> 6);
}

constexpr std::uint32_t UndoStep(std::uint32_t h, unsigned char c) {
    return UndoShiftXor(h, 6) * InverseOf(1025u) - FoldByte(c);
}

constexpr std::uint32_t StepAll(std::uint32_t h, std::string_view bytes) {
    for (const char c : bytes) h = Step(h, static_cast<unsigned char>(c));
    return h;
}

// Walks the bytes back from last to first.
constexpr std::uint32_t UndoAll(std::uint32_t h, std::string_view bytes) {
    for (std::size_t i = bytes.size(); i-- > 0;)
        h = UndoStep(h, static_cast<unsigned char>(bytes[i]));
    return h;
}

// The closing mix: h += h << 3; h ^= h >> 11; h += h << 15.
constexpr std::uint32_t Finish(std::uint32_t h) {
    h *= 9u;
    h ^= h >> 11;
    return h * 32769u;
}

constexpr std::uint32_t UndoFinish(std::uint32_t hash) {
    return UndoShiftXor(hash * InverseOf(32769u), 11) * InverseOf(9u);
}

}  // namespace label_hash_steps
