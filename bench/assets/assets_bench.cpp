// Serving the page's largest asset (one lookup plus decompression, as every request does) and
// building the application context, beside the floors they are measured against: a hash-map
// lookup of the same key, a Brotli decode into a buffer of known size (new or reused), a copy
// of the bytes.
//
//   bench_assets [--benchmark_repetitions=5 ...]
#include "lib/context.hpp"
#include "webview/assets/assets.hpp"

#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <cstring>
#include <iostream>
#include <string>
#include <unordered_map>

namespace {

using brumo::assets::AssetTable;
using brumo::assets::Entry;

// Built on the first call and kept until the process ends, so references and pointers into it stay
// good for every benchmark.
const AssetTable& table() {
    static const AssetTable t = brumo::assets::embedded_asset_table();
    return t;
}

// Picks by stored, still compressed size, so the winner need not be the largest once decompressed.
// The search starts from entry 0 and therefore needs a table with at least one entry. The strict
// comparison keeps the first of equals: sizes 10, 40, 40 give the second entry.
const Entry& largest() {
    static const Entry* best = [] {
        const Entry* e = &table().entries()[0];
        for (const Entry& x : table().entries()) {
            if (x.body.size() > e->body.size())
                e = &x;
        }
        return e;
    }();
    return *best;
}

// Decompresses the asset once and keeps only the length, which sizes the floors' buffers and feeds
// the byte rates.
std::size_t uncompressed_size() {
    static const std::size_t n = table().get(largest().key)->size();
    return n;
}

std::string label() {
    return std::string(largest().key) + " " + std::to_string(largest().body.size()) + " -> " +
           std::to_string(uncompressed_size()) + " bytes";
}

void BM_Lookup(benchmark::State& state) {
    // The key is made outside the loop, so building the string is not timed.
    const std::string key(largest().key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(table().find(key));
    }
    state.SetLabel("perfect hash: one hash, one compare");
}
BENCHMARK(BM_Lookup);

void BM_LookupPeerUnorderedMap(benchmark::State& state) {
    // Keys are views and values are pointers into the static table, which outlives the map.
    // Filling it happens before the loop, so only find() is measured.
    std::unordered_map<std::string_view, const Entry*> map;
    for (const Entry& e : table().entries())
        map.emplace(e.key, &e);
    const std::string key(largest().key);
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(key));
    }
    state.SetLabel("std::unordered_map (std::hash)");
}
BENCHMARK(BM_LookupPeerUnorderedMap);

void BM_LookupAndDecompressLargest(benchmark::State& state) {
    const std::string key(largest().key);
    for (auto _ : state) {
        // The result is destroyed at the end of each pass, so its release is timed too.
        auto body = table().get(key);
        benchmark::DoNotOptimize(body->data());
    }
    // Counts uncompressed output, not compressed input: 1,000 passes over an asset of 300,000
    // uncompressed bytes report 300 MB. The floors count the same way, so the rates compare
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_size()));
    state.SetLabel(label());
}
BENCHMARK(BM_LookupAndDecompressLargest)->Unit(benchmark::kMicrosecond);

void BM_ServeLargest(benchmark::State& state) {
    const std::string path(largest().key);
    for (auto _ : state) {
        auto served = brumo::assets::serve(table(), path);
        benchmark::DoNotOptimize(served->body.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_size()));
    state.SetLabel("serve(): lookup, decompression, MIME");
}
BENCHMARK(BM_ServeLargest)->Unit(benchmark::kMicrosecond);

void BM_FloorBrotliKnownSizeFreshBuffer(benchmark::State& state) {
    for (auto _ : state) {
        // The vector zero-fills itself before the decoder overwrites it, so allocation, fill and
        // release all belong to this floor. The reused-buffer variant below leaves them out.
        std::vector<std::uint8_t> out(uncompressed_size());
        std::size_t n = out.size();
        BrotliDecoderDecompress(largest().body.size(), largest().body.data(), &n, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_size()));
    state.SetLabel("floor: one-shot Brotli decode into a new buffer of the known size");
}
BENCHMARK(BM_FloorBrotliKnownSizeFreshBuffer)->Unit(benchmark::kMicrosecond);

void BM_FloorBrotliKnownSize(benchmark::State& state) {
    std::vector<std::uint8_t> out(uncompressed_size());
    for (auto _ : state) {
        // The decoder reads the capacity from n and leaves the decoded length there, so n must be
        // set again for each pass.
        std::size_t n = out.size();
        BrotliDecoderDecompress(largest().body.size(), largest().body.data(), &n, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_size()));
    state.SetLabel("floor: one-shot Brotli decode into one reused buffer");
}
BENCHMARK(BM_FloorBrotliKnownSize)->Unit(benchmark::kMicrosecond);

void BM_FloorCopy(benchmark::State& state) {
    // Decompressed once ahead of the loop, which then measures only allocating, copying and
    // freeing.
    const std::vector<std::uint8_t> source = *table().get(largest().key);
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uncompressed_size()));
    state.SetLabel("floor: copying the uncompressed bytes (an uncompressed table)");
}
BENCHMARK(BM_FloorCopy)->Unit(benchmark::kMicrosecond);

void BM_GenerateContext(benchmark::State& state) {
    for (auto _ : state) {
        // Building and destroying the context are both timed; the table it is built from already
        // exists.
        auto context = brumo::generate_context(table());
        benchmark::DoNotOptimize(&context);
    }
    state.SetLabel("configuration, manifests, resolved access tables");
}
BENCHMARK(BM_GenerateContext)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Besides informing the reader, this line fills the statics in table(), largest() and
    // uncompressed_size() before any benchmark runs, which keeps their one-time cost out of the
    // timings.
    std::cout << "asset table: " << table().size() << " assets; largest " << label() << "\n";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
