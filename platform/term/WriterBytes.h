#pragma once
// The bytes of a frame being put together, and the decimal numbers of
// escape sequences. Appending the short pieces of a frame (escape
// sequences, glyphs) costs a few instructions, without calls.
//
// Invariants: size() <= capacity; data() is valid for capacity bytes; room(n)
// never moves the bytes already committed, it only makes space after them.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace term {

class Bytes {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return data_.get(); }
    void clear() { size_ = 0; }
    // Room for `n` more bytes at the end, to be filled and committed with
    // grown().
    char* room(size_t n) {
        if (n > capacity_ - size_) reserve(size_ + n);
        return data_.get() + size_;
    }
    // Commits the bytes up to `end`, a pointer into the room given last.
    void grown(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
    void append(const char* p, size_t n) {
        char* d = room(n);
        if (n >= 4 && n <= 8) {
            std::memcpy(d, p, 4);
            std::memcpy(d + n - 4, p + n - 4, 4);
        } else if (n >= 2 && n < 4) {
            std::memcpy(d, p, 2);
            std::memcpy(d + n - 2, p + n - 2, 2);
        } else if (n == 1) {
            *d = *p;
        } else if (n > 8) {
            std::memcpy(d, p, n);
        }
        size_ += n;
    }
    Bytes& operator+=(const std::string& s) {
        append(s.data(), s.size());
        return *this;
    }
    Bytes& operator+=(const Bytes& b) {
        append(b.data(), b.size());
        return *this;
    }
    template <size_t N> Bytes& operator+=(const char (&s)[N]) {
        append(s, N - 1);
        return *this;
    }
    Bytes& operator+=(char c) {
        *room(1) = c;
        ++size_;
        return *this;
    }
    // Makes these bytes a copy of `b`.
    void assign(const Bytes& b) {
        clear();
        append(b.data(), b.size());
    }
    void swap(Bytes& b) noexcept {
        data_.swap(b.data_);
        std::swap(size_, b.size_);
        std::swap(capacity_, b.capacity_);
    }
    // Makes room for `n` bytes in all, keeping those there. Kept out of
    // line: room() inlines into every append and calls it rarely.
    [[gnu::noinline]] void reserve(size_t n) {
        if (n <= capacity_) return;
        const size_t capacity = std::max({n, capacity_ * 2, size_t{256}});
        auto data = std::make_unique<char[]>(capacity);
        if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The number of decimal digits of `n` (at least 0).
inline int decimalDigits(int n) {
    if (n < 10) return 1;
    if (n < 100) return 2;
    if (n < 1000) return 3;
    int d = 4;
    for (n /= 10000; n > 0; n /= 10)
        ++d;
    return d;
}

// Writes the decimal digits of `n` (at least 0) at `at`; returns the end.
inline char* putNumber(int n, char* at) {
    if (n < 10) {
        *at++ = static_cast<char>('0' + n);
        return at;
    }
    if (n < 100) {
        at[0] = static_cast<char>('0' + n / 10);
        at[1] = static_cast<char>('0' + n % 10);
        return at + 2;
    }
    char buf[12];
    int len = 0;
    do {
        buf[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0)
        *at++ = buf[--len];
    return at;
}

// Appends the decimal digits of `n` (at least 0).
inline void appendNumber(int n, Bytes& out) {
    char* end = out.room(12);
    out.grown(putNumber(n, end));
}

} // namespace term
