// The engine alone on English prose: each kernel's block rewrite, and the
// streaming translator on top of the chosen one, in bytes per second; on
// the corpus as it is, with short lines, and as paragraphs of UTF-8 text a
// line each, where long lines are cut into pieces. Then the dense worst
// cases, where every position is a candidate, at sizes sixteen and 256
// times apart: the same bytes per second at each size shows that nothing
// grows faster than the input. Last the sparse case, digits, where no rule
// can begin anywhere: what a kernel's block pass costs when it finds
// nothing to do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "block_buffers.hpp"
#include "block_engines.hpp"
#include "kernel_registry.hpp"
#include "wendle/wendle.hpp"

namespace {

std::vector<block_engine> available_block_engines() {
  std::vector<block_engine> engines = block_engines();
  std::erase_if(engines, [](const block_engine& engine) { return !engine.kernel->runs_here(); });
  return engines;
}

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

// Replaces every `from` in `text` with `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(from, at);
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) {
      return out;
    }
    out.append(to);
    at = found + from.size();
  }
}

// The corpus with each paragraph on one line: a line feed next to another
// stays, any other becomes a space; and dashes and apostrophes as the UTF-8
// characters modern text uses.
const std::string& paragraphs() {
  static const std::string text = [] {
    const std::string& lines = corpus();
    std::string joined = lines;
    for (std::size_t i = 0; i < joined.size(); ++i) {
      const bool alone = (i == 0 || lines[i - 1] != '\n') && (i + 1 == lines.size() || lines[i + 1] != '\n');
      if (lines[i] == '\n' && alone) {
        joined[i] = ' ';
      }
    }
    return replace_all(replace_all(joined, "--", "\u2014"), "'", "\u2019");
  }();
  return text;
}

void block_pass(benchmark::State& state, wendle::detail::block_function block, const std::string& text) {
  block_buffers buffers(text);
  for (auto _ : state) {
    benchmark::DoNotOptimize(block(buffers.from.data(), buffers.length, buffers.to.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// `unit` repeated to `size` bytes, with no line feed: every piece is cut at
// its longest, and every position starts or continues a match.
std::string repeated(std::string_view unit, std::size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) {
    text += unit;
  }
  text.resize(size);
  return text;
}

void repeated_block(benchmark::State& state, wendle::detail::block_function block, std::string_view unit) {
  const auto size = static_cast<std::size_t>(state.range(0));
  block_buffers buffers(repeated(unit, size));
  for (auto _ : state) {
    benchmark::DoNotOptimize(block(buffers.from.data(), size, buffers.to.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void translator(benchmark::State& state, const std::string& text) {
  std::size_t written = 0;
  wendle::translator filter([&written](std::string_view out) { written += out.size(); });
  for (auto _ : state) {
    filter.feed(text);
    filter.finish();
  }
  benchmark::DoNotOptimize(written);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void dense_translator(benchmark::State& state, std::string_view unit) {
  translator(state, repeated(unit, static_cast<std::size_t>(state.range(0))));
}

const int registered = [] {
  const std::array<std::pair<std::string, const std::string*>, 2> inputs = {{
      {"", &corpus()},
      {"/paragraphs", &paragraphs()},
  }};
  for (const auto& [suffix, text] : inputs) {
    for (const block_engine& engine : available_block_engines()) {
      benchmark::RegisterBenchmark(("block/" + engine.name + suffix).c_str(), block_pass, engine.block,
                                   std::cref(*text));
    }
    benchmark::RegisterBenchmark(("translator" + suffix).c_str(), translator, std::cref(*text));
  }
  const std::array<std::pair<std::string_view, std::string_view>, 2> dense_units = {{{"th", "th"}, {"the", " the "}}};
  for (const auto& [label, unit] : dense_units) {
    for (const block_engine& engine : available_block_engines()) {
      benchmark::RegisterBenchmark(("dense_block/" + std::string(label) + "/" + engine.name).c_str(), repeated_block,
                                   engine.block, unit)
          ->Arg(1 << 16)
          ->Arg(1 << 20)
          ->Arg(1 << 24);
    }
    benchmark::RegisterBenchmark(("dense_translator/" + std::string(label)).c_str(), dense_translator, unit)
        ->Arg(1 << 16)
        ->Arg(1 << 20)
        ->Arg(1 << 24);
  }
  for (const block_engine& engine : available_block_engines()) {
    benchmark::RegisterBenchmark(("sparse_block/digits/" + engine.name).c_str(), repeated_block, engine.block,
                                 std::string_view("0123456789"))
        ->Arg(1 << 20);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
