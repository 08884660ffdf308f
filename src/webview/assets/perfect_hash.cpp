#include "webview/assets/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace brumo::assets::phf {
namespace {

// Tries one seed; nothing when some bucket finds no displacement within the budget.
std::optional<Layout> try_seed(std::span<const std::string_view> keys, std::uint64_t seed) {
    const std::size_t n = keys.size();
    const std::size_t buckets = bucket_count(n);
    std::vector<KeyHash> hashes(n);
    std::vector<std::vector<std::size_t>> members(buckets);
    for (std::size_t i = 0; i < n; ++i) {
        hashes[i] = hash_key(keys[i], seed);
        members[bucket_of(hashes[i], buckets)].push_back(i);
    }
    std::vector<std::size_t> order(buckets);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Largest buckets first, while the table is still empty.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return members[a].size() != members[b].size() ? members[a].size() > members[b].size()
                                                      : a < b;
    });

    Layout layout;
    layout.seed = seed;
    layout.displacements.assign(buckets, Displacement{0, 0});
    layout.slot_of_key.assign(n, 0);
    std::vector<bool> taken(n, false);
    std::vector<std::size_t> candidate;
    const std::uint64_t budget = std::min<std::uint64_t>(std::uint64_t{n} * n, 1u << 22);

    for (std::size_t b : order) {
        const auto& keys_here = members[b];
        if (keys_here.empty()) {
            continue;
        }
        bool placed = false;
        for (std::uint64_t attempt = 0; attempt < budget && !placed; ++attempt) {
            const Displacement d{static_cast<std::uint32_t>(attempt / n),
                                 static_cast<std::uint32_t>(attempt % n)};
            candidate.clear();
            bool fits = true;
            for (std::size_t k : keys_here) {
                const std::size_t slot = slot_of(hashes[k], d, n);
                if (taken[slot] ||
                    std::find(candidate.begin(), candidate.end(), slot) != candidate.end()) {
                    fits = false;
                    break;
                }
                candidate.push_back(slot);
            }
            if (!fits) {
                continue;
            }
            for (std::size_t j = 0; j < keys_here.size(); ++j) {
                taken[candidate[j]] = true;
                layout.slot_of_key[keys_here[j]] = candidate[j];
            }
            layout.displacements[b] = d;
            placed = true;
        }
        if (!placed) {
            return std::nullopt;
        }
    }
    return layout;
}

} // namespace

std::optional<Layout> build(std::span<const std::string_view> keys) {
    std::unordered_set<std::string_view> distinct(keys.begin(), keys.end());
    if (distinct.size() != keys.size()) {
        return std::nullopt;
    }
    if (keys.empty()) {
        return Layout{};
    }
    // Two keys with equal hash parts cannot be separated by any displacement; another seed
    // separates them. A handful of seeds always suffices in practice.
    for (std::uint64_t seed = 0; seed < 1000; ++seed) {
        if (auto layout = try_seed(keys, seed)) {
            return layout;
        }
    }
    return std::nullopt;
}

} // namespace brumo::assets::phf
