// How long the stand-in takes to decide whether a large copy is a link, on copies made to be slow:
// 32 MiB of long runs of closing brackets after an address (with and without a space between),
// 32 MiB of nothing but addresses (every word is checked; the same one, or each a different one;
// between ideographic spaces; joined to runs of characters that are nearly white space), and
// 32 MiB of plain words as the floor.
//
//   bench-fake-daemon-links-links_bench [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>

#include <cstddef>
#include <fake_daemon/links.hpp>
#include <string>

namespace {

constexpr std::size_t kCopyBytes = std::size_t{32} * 1024 * 1024;

std::string repeated(const std::string& unit) {
    std::string text;
    text.reserve(kCopyBytes + unit.size());
    while (text.size() < kCopyBytes) text += unit;
    return text;
}

void examine(benchmark::State& state, const std::string& text, bool link) {
    for (auto _ : state) {
        auto urls = fake_daemon::link_urls_of_text(text);
        benchmark::DoNotOptimize(urls);
        if (urls.empty() == link) state.SkipWithError("judged the wrong way");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BracketRunsAfterAnAddress(benchmark::State& state) {
    const auto run = static_cast<std::size_t>(state.range(0));
    static std::string text;
    text = repeated("https://a.example/x " + std::string(run, ')') + " ");
    examine(state, text, false);
}

void BracketRunsJoinedToAnAddress(benchmark::State& state) {
    const auto run = static_cast<std::size_t>(state.range(0));
    static std::string text;
    // One address (a path may hold brackets) copied over and over.
    text = repeated("https://a.example/x" + std::string(run, ')') + " ");
    examine(state, text, true);
}

void OnlyAddresses(benchmark::State& state) {
    static const std::string text = repeated("https://a.example/some/path?q=1 ");
    examine(state, text, true);
}

// Every word a different address: none can be taken for one already checked.
void OnlyDistinctAddresses(benchmark::State& state) {
    static const std::string text = [] {
        std::string all;
        all.reserve(kCopyBytes + 64);
        for (std::size_t i = 0; all.size() < kCopyBytes; ++i)
            all += "https://a.example/some/path?q=" + std::to_string(i) + " ";
        return all;
    }();
    examine(state, text, true);
}

// Words separated by ideographic spaces, three bytes each, as Japanese and Chinese texts have them.
void AddressesBetweenIdeographicSpaces(benchmark::State& state) {
    static const std::string text = repeated("https://a.example/some/path?q=1\xE3\x80\x80");
    examine(state, text, true);
}

// Zero-width spaces look like white space to the first two bytes of the check and are not: every
// byte of the address is looked at again for the third.
void NearMissSpacesJoinedToAnAddress(benchmark::State& state) {
    static std::string text;
    std::string run;
    for (int i = 0; i < 2'000; ++i) run += "\xE2\x80\x8B";
    text = repeated("https://a.example/x" + run + "\xE2\x80\xA8");
    examine(state, text, true);
}

void PlainWords(benchmark::State& state) {
    static const std::string text = repeated("plain words with no address at all\n");
    examine(state, text, false);
}

BENCHMARK(BracketRunsAfterAnAddress)->Arg(60'000)->Arg(2'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BracketRunsJoinedToAnAddress)->Arg(60'000)->Arg(2'000)->Unit(benchmark::kMillisecond);
BENCHMARK(OnlyAddresses)->Unit(benchmark::kMillisecond);
BENCHMARK(OnlyDistinctAddresses)->Unit(benchmark::kMillisecond);
BENCHMARK(AddressesBetweenIdeographicSpaces)->Unit(benchmark::kMillisecond);
BENCHMARK(NearMissSpacesJoinedToAnAddress)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
