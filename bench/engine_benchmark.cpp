// The engine alone on English prose: each kernel's block rewrite, and the
// streaming translator on top of the chosen one, in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel.hpp"
#include "wendle/wendle.hpp"

namespace {

const std::string& corpus() {
  static const std::string text = [] {
    std::ifstream file(WENDLE_CORPUS, std::ios::binary);
    if (!file) {
      std::cerr << "engine_benchmark: cannot read " << WENDLE_CORPUS << '\n';
      std::exit(2);
    }
    return std::string{std::istreambuf_iterator<char>(file), {}};
  }();
  return text;
}

void block_kernel(benchmark::State& state, const wendle::detail::kernel_entry& kernel) {
  const std::string& text = corpus();
  std::vector<char> from(text.begin(), text.end());
  from.resize(text.size() + wendle::detail::block_overrun);
  std::vector<char> to(text.size() + text.size() / wendle::max_piece_length + 1 +
                       wendle::detail::block_overrun);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kernel.block(from.data(), text.size(), to.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void translator(benchmark::State& state) {
  const std::string& text = corpus();
  std::size_t written = 0;
  wendle::translator filter([&written](std::string_view out) { written += out.size(); });
  for (auto _ : state) {
    filter.feed(text);
    filter.finish();
  }
  benchmark::DoNotOptimize(written);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const int registered = [] {
  for (const wendle::detail::kernel_entry& kernel : wendle::detail::available_kernels()) {
    benchmark::RegisterBenchmark(("block/" + std::string(kernel.name)).c_str(), block_kernel, kernel);
  }
  benchmark::RegisterBenchmark("translator", translator);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
