// A randomized differential test: long random sequences of typing,
// deletions, cursor moves, selections, undo and clipboard transfers run on a
// TextEditor (with the file editor's block policy) and on a plain model
// written on std::string; after every step the text, cursor, selection,
// cursorPos, line count and the undo record must agree, and the block size
// must follow the policy. Some sequences grow the text to the 65520-byte
// limit.
//
// The same runs on UTF-8 texts (random characters of 1 to 4 bytes, marks,
// wide characters and now and then an invalid byte): there the model steps
// by the character rule, decoded with utf8proc's own iterator.
//
// TOLMEK_ENGINE_FUZZ_STEPS sets the total number of steps (default
// 200000); TOLMEK_ENGINE_FUZZ_SEED replays one sequence.

#include "EditorModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace enginetest;

namespace {

// A small, fast generator (splitmix64): the test spends its time in the
// editor and the model, not in drawing numbers.
struct SplitMix {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

struct Runner {
    SplitMix rng;
    ModelPair<SplitMix> p;
    size_t longest = 0;

    Runner(uint32_t seed, bool utf8Text) : rng{seed}, p(rng, utf8Text) {}

    // Runs `steps` steps; answers "" or where the first difference showed.
    // Half way through, every other sequence climbs to the 65520-byte limit
    // by doubling its text, then goes on at that size.
    std::string run(int steps, bool climb) {
        auto& ed = p.ed;
        auto& m = p.m;
        int failuresAtClimb = 0;
        for (int i = 0; i < steps; ++i) {
            if (climb && i == steps / 2) {
                p.climbing = true;
                failuresAtClimb = m.failures + p.clip.failures;
                if (m.len() < 100) { // doubling needs something to double
                    const std::string s = p.randomText(300);
                    ed.insertBytes(reinterpret_cast<const uint8_t*>(s.data()), 300, false);
                    m.insert(s);
                }
            }
            if (p.climbing && m.failures + p.clip.failures > failuresAtClimb) {
                // Doubling no longer fits: fill the text up to exactly the
                // limit, so that the steps after it meet the limit often.
                p.climbing = false;
                const size_t to = p.offset();
                ed.moveCursor(static_cast<uint16_t>(to), 0);
                m.moveCursor(to, 0);
                const std::string s = p.randomText(limit - m.len());
                ed.insertBytes(reinterpret_cast<const uint8_t*>(s.data()),
                               static_cast<uint16_t>(s.size()), false);
                m.insert(s);
            }
            const char* name = p.step();
            longest = std::max(longest, m.len());
            const std::string diff = p.differences(i % 500 == 0);
            if (!diff.empty()) return "step " + std::to_string(i) + " (" + name + "): " + diff;
        }
        return "";
    }
};

long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

void runAgainstTheModel(bool utf8) {
    ScopedUtf8Locale locale(utf8);
    HookRecorder hook; // answers dcNoMemory with cmdCancel
    const long total = envNumber("TOLMEK_ENGINE_FUZZ_STEPS", 200000);
    const long replay = envNumber("TOLMEK_ENGINE_FUZZ_SEED", -1);
    constexpr int perSeed = 4000;
    long done = 0;
    int failures = 0;
    size_t longest = 0;
    for (uint32_t seed = 1; done < total; ++seed) {
        if (replay >= 0 && seed != static_cast<uint32_t>(replay)) {
            if (seed > static_cast<uint32_t>(replay)) break;
            continue;
        }
        Runner r(seed, utf8);
        engine::clipboardEditor = &r.p.clipEd;
        const int steps = static_cast<int>(std::min<long>(perSeed, total - done));
        const std::string diff = r.run(steps, seed % 2 == 0);
        engine::clipboardEditor = nullptr;
        ASSERT_EQ(diff, "") << "seed " << seed << " (replay with TOLMEK_ENGINE_FUZZ_SEED=" << seed
                            << ")";
        done += steps;
        failures += r.p.m.failures + r.p.clip.failures;
        longest = std::max(longest, r.longest);
    }
    if (replay < 0 && total >= 200000) {
        EXPECT_GT(failures, 0) << "the 65520-byte limit was never reached";
        EXPECT_EQ(longest, limit) << "the text never reached the limit";
    }
    EXPECT_EQ(hook.count(engine::dcNoMemory), failures);
    std::printf("%ld steps, %d insertions refused at the limit, longest text %zu bytes\n", done,
                failures, longest);
}

TEST(Differential, EditorAgreesWithTheModel) {
    runAgainstTheModel(false);
}

TEST(Differential, Utf8TextsAgreeWithTheModel) {
    runAgainstTheModel(true);
}

} // namespace
