#pragma once
// What the fuzz targets share: a check that ends the run with a message
// (libFuzzer keeps the input that made it fail), and a reader that takes
// bounded numbers and byte runs off the front of the fuzz input, so that
// the first bytes decide the first steps and a shorter input is a prefix of
// the run of a longer one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {

// Prints where and why a check failed, then aborts.
[[noreturn]] inline void fail(const char* file, int line, const char* what,
                              const std::string& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s%s%s\n", file, line, what,
                 detail.empty() ? "" : ": ", detail.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz

// FUZZ_CHECK(condition) or FUZZ_CHECK(condition, detail): the detail is a
// std::string built only when the condition fails.
#define FUZZ_CHECK(cond, ...)                                                                      \
    do {                                                                                           \
        if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, #cond, std::string(__VA_ARGS__));            \
    } while (0)

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    size_t left() const { return size_ - pos_; }

    // The next byte, 0 once the input is used up.
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    // A number in [0, n) for n > 0: one byte for n up to 256, two up to
    // 65536, otherwise four; 0 once the input is used up.
    size_t below(size_t n) {
        if (n <= 1) return 0;
        uint32_t v = byte();
        if (n > 256) v = v << 8 | byte();
        if (n > 65536) v = v << 16 | byte() << 8 | byte();
        return v % n;
    }

    // Up to `n` bytes as they come.
    std::string_view bytes(size_t n) {
        n = std::min(n, left());
        std::string_view s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

    // The rest of the input.
    std::string_view rest() { return bytes(left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz
