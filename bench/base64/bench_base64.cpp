// Base64 of a 10 MB buffer: Brumo's encoder, a plain one-lookup-per-character encoder, and
// OpenSSL's EVP_EncodeBlock (a peer) when built with it. Prints MB/s for each (1 MB = 10^6 bytes
// of input), then the ratio.

#include "mp3/io/base64.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>
#ifdef BRUMO_HAVE_OPENSSL
#include <openssl/evp.h>
#endif

namespace {

// One more than a multiple of three, so each encoder also has a one-byte tail to pad: 3,333,334
// groups, 13,333,336 characters.
constexpr std::size_t input_size = 10'000'000;

const std::vector<std::uint8_t>& input() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d(input_size);
        // The fixed seed gives the same bytes in each run, so results can be compared between
        // runs; each byte is the low 8 bits of one generator output.
        std::mt19937 rng(1);
        for (auto& b : d) {
            b = static_cast<std::uint8_t>(rng());
        }
        return d;
    }();
    return data;
}

std::string plain_encode(std::span<const std::uint8_t> in) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three, four characters each: 4 bytes give 6 / 3 * 4 = 8. The
    // size is exact, so no push_back reallocates.
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        // Packs three bytes into 24 bits and cuts them into four 6-bit indexes. "Man" is 0x4D616E,
        // which gives 19, 22, 5, 46 and so "TWFu". The top index needs no mask because nothing
        // lies above bit 23.
        std::uint32_t v = in[i] << 16 | in[i + 1] << 8 | in[i + 2];
        out.push_back(alphabet[v >> 18]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
        out.push_back(alphabet[v & 63]);
    }
    // One or two bytes are left. Absent bytes count as zero bits and their characters become '=':
    // "M" gives "TQ==", "Ma" gives "TWE=".
    if (i < in.size()) {
        std::uint32_t v = in[i] << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0);
        out.push_back(alphabet[v >> 18]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(i + 1 < in.size() ? alphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

void BM_Brumo(benchmark::State& state) {
    for (auto _ : state) {
        std::string out = brumo::mp3::base64_encode(input());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input_size));
}

void BM_Plain(benchmark::State& state) {
    for (auto _ : state) {
        std::string out = plain_encode(input());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input_size));
}

#ifdef BRUMO_HAVE_OPENSSL
void BM_OpenSSL(benchmark::State& state) {
    for (auto _ : state) {
        // The extra byte is for the terminating NUL that EVP_EncodeBlock writes after the text.
        // The returned length leaves it out, so the resize below drops it.
        std::string out(brumo::mp3::base64_encoded_size(input_size) + 1, '\0');
        int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), input().data(),
                                static_cast<int>(input_size));
        out.resize(static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input_size));
}
#endif

// Collects each run's input rate for the summary line.
class Summary : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The adjusted time is per iteration and in the unit set at registration, so the
            // divisor holds only while the benchmarks below keep kNanosecond. At 5,000,000 ns per
            // pass the rate is 10 MB / 0.005 s = 2000 MB/s.
            double seconds = run.GetAdjustedRealTime() / 1e9; // time unit: ns
            std::string name = run.benchmark_name();
            name = name.substr(3, name.find('/') - 3); // "BM_Brumo/min_time:1.000" -> "Brumo"
            rates[name] = input_size / seconds / 1e6;
        }
    }
    // Ordered by name, which also fixes the order of the summary lines.
    std::map<std::string, double> rates;
};

} // namespace

BENCHMARK(BM_Brumo)->Unit(benchmark::kNanosecond)->MinTime(1.0);
BENCHMARK(BM_Plain)->Unit(benchmark::kNanosecond)->MinTime(1.0);
#ifdef BRUMO_HAVE_OPENSSL
BENCHMARK(BM_OpenSSL)->Unit(benchmark::kNanosecond)->MinTime(1.0);
#endif

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    std::printf("\nBase64 of a 10 MB buffer (target: at least 1000 MB/s)\n");
    // If a filter left BM_Brumo out, this lookup inserts a rate of 0; the check on rate below then
    // avoids dividing by it.
    double brumo = summary.rates["Brumo"];
    for (const auto& [name, rate] : summary.rates) {
        std::printf("  %-8s %8.0f MB/s   Brumo / this: %.2f\n", name.c_str(), rate,
                    rate > 0 ? brumo / rate : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
