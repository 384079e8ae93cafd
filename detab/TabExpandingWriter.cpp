#include "TabExpandingWriter.h"

#include <bit>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr char tab = '\t';
constexpr size_t spacesPerTab = 8;

constexpr size_t blockSize = 64;
constexpr size_t copySize = 32;
constexpr uint64_t spaceWord = 0x2020202020202020ULL;
static_assert(spacesPerTab == sizeof(spaceWord));

// Copies a 64-byte block to out when it holds no TAB and returns 0; else
// leaves out alone and returns the TABs as a mask, bit i for block[i].
inline uint64_t copyBlockOrFindTabs(char* out, const char* block) {
#if defined(__SSE2__)
    const __m128i tabs = _mm_set1_epi8(tab);
    __m128i part[4], hits[4];
    for (int i = 0; i < 4; ++i) {
        part[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        hits[i] = _mm_cmpeq_epi8(part[i], tabs);
    }
    __m128i any = _mm_or_si128(_mm_or_si128(hits[0], hits[1]), _mm_or_si128(hits[2], hits[3]));
    if (_mm_movemask_epi8(any) == 0) {
        for (int i = 0; i < 4; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), part[i]);
        return 0;
    }
    uint64_t mask = 0;
    for (int i = 0; i < 4; ++i)
        mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(hits[i])))
                << (16 * i);
    return mask;
#else
    uint64_t mask = 0;
    for (size_t i = 0; i < blockSize; ++i)
        mask |= static_cast<uint64_t>(block[i] == tab) << i;
    if (mask == 0) std::memcpy(out, block, blockSize);
    return mask;
#endif
}

// Copies a run of length bytes in 32-byte pieces; returns the end of the run
// in out.
inline char* copyRun(char* out, const char* run, size_t length) {
    std::memcpy(out, run, copySize);
    for (size_t done = copySize; done < length; done += copySize)
        std::memcpy(out + done, run + done, copySize);
    return out + length;
}

} // namespace

TabExpandingWriter::TabExpandingWriter(int fd, LineEnd lineEnd, size_t maxLength, size_t capacity)
    : fd_(fd), maxLength_(maxLength), capacity_(capacity),
      buffer_(static_cast<char*>(std::malloc(capacity))),
      lineEndBytes_{lineEnd == LineEnd::Cr ? '\r' : '\n', '\n'},
      lineEndLength_(lineEnd == LineEnd::Cr ? 2 : 1) {
    assert(capacity >= maxLength + lineRoomSlack);
}

TabExpandingWriter::~TabExpandingWriter() {
    std::free(buffer_);
}

TabExpandingWriter::Result TabExpandingWriter::writeLine(std::string_view line) {
    if (!buffer_) return Result::WriteError;
    if (line.size() > maxLength_) return Result::TooLong;
    if (capacity_ - used_ < maxLength_ + lineRoomSlack) {
        Result flushed = flush();
        if (flushed != Result::Ok) return flushed;
    }
    // The grown length (the old one plus seven for each TAB) only rises and
    // is checked before any byte it counts is written, so the line never
    // runs beyond the room reserved above, however many TABs it has.
    const size_t limit = maxLength_;
    char* out = buffer_ + used_;
    const char* in = line.data();
    const char* end = in + line.size();
    size_t grownLength = line.size();

    // Blocks of 64 bytes: the TABs come from one mask; the runs between them
    // are copied in fixed 32-byte pieces, which may read up to 31 bytes past
    // the run (hence the margin to the line's end) and write up to 31 bytes
    // past it (overwritten next, and covered by lineRoomSlack).
    while (static_cast<size_t>(end - in) >= blockSize + copySize) {
        uint64_t tabs = copyBlockOrFindTabs(out, in);
        if (tabs == 0) {
            in += blockSize;
            out += blockSize;
            continue;
        }
        const char* run = in;
        do {
            grownLength += spacesPerTab - 1;
            if (grownLength > limit) return Result::TooLong;
            const char* tabPos = in + std::countr_zero(tabs);
            tabs &= tabs - 1;
            out = copyRun(out, run, static_cast<size_t>(tabPos - run));
            std::memcpy(out, &spaceWord, spacesPerTab);
            out += spacesPerTab;
            run = tabPos + 1;
        } while (tabs != 0);
        out = copyRun(out, run, static_cast<size_t>(in + blockSize - run));
        in += blockSize;
    }
    for (; in < end; ++in) {
        if (*in != tab) {
            *out++ = *in;
            continue;
        }
        grownLength += spacesPerTab - 1;
        if (grownLength > limit) return Result::TooLong;
        std::memcpy(out, &spaceWord, spacesPerTab);
        out += spacesPerTab;
    }
    // Both bytes are stored either way, which saves a branch per line.
    std::memcpy(out, lineEndBytes_, sizeof lineEndBytes_);
    out += lineEndLength_;
    used_ = out - buffer_;
    return Result::Ok;
}

TabExpandingWriter::Result TabExpandingWriter::flush() {
    size_t done = 0;
    while (done < used_) {
        ssize_t wrote = ::write(fd_, buffer_ + done, used_ - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) {
            error_ = errno;
            // Keep what was not written, so that a second flush cannot
            // duplicate bytes that did reach the file.
            std::memmove(buffer_, buffer_ + done, used_ - done);
            used_ -= done;
            return Result::WriteError;
        }
        done += static_cast<size_t>(wrote);
    }
    used_ = 0;
    return Result::Ok;
}
