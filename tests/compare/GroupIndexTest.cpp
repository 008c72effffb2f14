#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GroupIndex.h"

using namespace compare;

namespace {

// Keys numbered by the index under a given hash must be numbered as a map numbers them, however
// often different keys share a hash, and across the index's growth.
TEST(GroupIndex, NumbersEachKeyOnceWhateverItsHash) {
    struct Case {
        const char* name;
        std::uint64_t (*hash)(std::size_t key);
    };
    // clang-format off
    const Case cases[] = {
        {"distinct",    [](std::size_t key) { return static_cast<std::uint64_t>(key) * 7919; }},
        {"all one",     [](std::size_t) { return std::uint64_t{42}; }},
        {"three kinds", [](std::size_t key) { return static_cast<std::uint64_t>(key % 3); }},
        // The first keys collide, later ones do not: the map is asked from then on.
        {"early pair",  [](std::size_t key) { return static_cast<std::uint64_t>(key < 2 ? 0 : key); }},
    };
    // clang-format on
    // 500 distinct keys, each seen three times, in an order that revisits old ones.
    std::vector<std::size_t> keys;
    for (std::size_t round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < 500; ++i)
            keys.push_back((i * 37 + round * 11) % 500);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CGroupIndex index;
        std::vector<std::size_t> held; // the key under each number
        std::map<std::size_t, std::size_t> expected;
        for (const std::size_t key : keys) {
            const auto [number, added] = index.Insert(
                test.hash(key), [&](std::size_t n) { return held[n] == key; },
                [&] { return std::u16string(1, static_cast<char16_t>(key + 1)); });
            const auto [it, fresh] = expected.emplace(key, expected.size());
            ASSERT_EQ(added, fresh) << key;
            ASSERT_EQ(number, it->second) << key;
            if (added)
                held.push_back(key);
        }
        EXPECT_EQ(index.Size(), 500u);
    }
}

} // namespace
