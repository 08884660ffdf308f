#include "webview/assets/perfect_hash.hpp"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace brumo::assets::phf {
namespace {

// Checks that the layout sends every key to its own slot and that a lookup as the table does
// it (one hash, the bucket's displacement) lands there.
void expect_perfect(const std::vector<std::string>& keys) {
    std::vector<std::string_view> views(keys.begin(), keys.end());
    const auto layout = build(views);
    ASSERT_TRUE(layout.has_value()) << keys.size() << " keys";
    ASSERT_EQ(layout->displacements.size(), bucket_count(keys.size()));
    std::set<std::size_t> slots;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const KeyHash h = hash_key(keys[i], layout->seed);
        const std::size_t slot = slot_of(
            h, layout->displacements[bucket_of(h, layout->displacements.size())], keys.size());
        EXPECT_EQ(slot, layout->slot_of_key[i]);
        EXPECT_LT(slot, keys.size());
        slots.insert(slot);
    }
    EXPECT_EQ(slots.size(), keys.size()) << "two keys share a slot";
}

TEST(PerfectHash, PlacesEveryKeyOfManyRandomKeySetsInItsOwnSlot) {
    std::mt19937_64 rng(20261231);
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = 1 + rng() % (round < 250 ? 64 : 3000);
        std::set<std::string> unique;
        while (unique.size() < n) {
            std::string key = "/";
            const std::size_t length = rng() % 24;
            for (std::size_t i = 0; i < length; ++i) {
                key += static_cast<char>(rng() % 256); // any byte, UTF-8 or not
            }
            unique.insert(key);
        }
        expect_perfect({unique.begin(), unique.end()});
    }
}

TEST(PerfectHash, SeparatesKeysThatDifferInOneCharacter) {
    // Hashed build names differ in a few characters only.
    std::vector<std::string> keys;
    for (char a = '0'; a <= 'z'; ++a) {
        for (char b : std::string("AaZz09")) {
            keys.push_back(std::string("/assets/index-Cico") + a + b + "UG.js");
        }
    }
    expect_perfect(keys);
}

TEST(PerfectHash, RefusesDuplicateKeys) {
    const std::vector<std::string_view> keys = {"/a", "/b", "/a"};
    EXPECT_FALSE(build(keys).has_value());
}

TEST(PerfectHash, HandlesNoKeyAndOneKey) {
    EXPECT_TRUE(build({}).has_value());
    expect_perfect({"/index.html"});
    expect_perfect({""});
}

TEST(PerfectHash, HashDependsOnSeedAndEveryByte) {
    const KeyHash a = hash_key("/index.html", 0);
    const KeyHash b = hash_key("/index.html", 1);
    const KeyHash c = hash_key("/index.htmm", 0);
    EXPECT_NE(a.first, b.first);
    EXPECT_NE(a.first, c.first);
    // Length is mixed in, so a key and the same key with a NUL appended differ.
    EXPECT_NE(hash_key(std::string_view("/x\0", 3), 0).first, hash_key("/x", 0).first);
}

} // namespace
} // namespace brumo::assets::phf
