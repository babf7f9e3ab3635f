// The SIMD128 kernel's passes held to the portable kernel's, byte for
// byte, in the SIMD128 module's own build, run by Node. The binding
// reaches only the block pass's lanes; the candidate pass, which rewrites
// a line or pieces in place and a block where the squeeze table cannot be
// had, and which has a stride of its own, is reached here alone.
// Usage: node simd128_kernel_test.js [CORPUS]
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kernel_functions.hpp"
#include "wendle/wendle.hpp"

namespace {

using portable_kernel = wendle::detail::kernel_passes<wendle::detail::scalar::region>;
using simd128_kernel = wendle::detail::kernel_passes<wendle::detail::simd128::region>;

using block_pass = std::size_t (*)(const char*, std::size_t, char*);
using in_place_pass = std::size_t (*)(char*, std::size_t);

struct block_kernel {
  const char* name;
  block_pass pass;
};

struct in_place_kernel {
  const char* name;
  in_place_pass portable;
  in_place_pass simd128;
};

constexpr block_kernel block_passes[] = {
    {"block, lanes", simd128_kernel::rewrite_block},
    {"block, candidates", simd128_kernel::rewrite_block_candidates},
};

constexpr in_place_kernel in_place_passes[] = {
    {"line", portable_kernel::rewrite_line, simd128_kernel::rewrite_line},
    {"pieces", portable_kernel::rewrite_pieces, simd128_kernel::rewrite_pieces},
};

// Every pattern, the composed one, multi-byte characters, line feeds and a
// stretch long enough to be cut, strung together by a fixed generator.
constexpr std::string_view fragments[] = {
    "The ", "This ", "Th", "ing ", "st ", " the ", " this ", " th", "th", "ou", "OU", " my ", " MY ",
    "lady", " h", " H", "H", "\n", " ", "x", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "thist ", "\n\n",
    "a long stretch of words with no line feed in it at all, to be cut where the piece is longest ",
};

std::uint32_t next(std::uint32_t& state) {
  state = state * 1103515245U + 12345U;
  return state >> 8U;
}

std::string rule_rich(std::size_t length, std::uint32_t seed) {
  std::string text;
  while (text.size() < length) {
    text += fragments[next(seed) % std::size(fragments)];
  }
  text.resize(length);
  return text;
}

std::string random_bytes(std::size_t length, std::uint32_t seed) {
  std::string text(length, '\0');
  for (char& byte : text) {
    byte = static_cast<char>(next(seed));
  }
  return text;
}

int failures = 0;

void report(const char* pass, std::string_view kind, std::size_t length) {
  std::printf("simd128_kernel_test: the %s pass differs from the portable kernel's on %.*s of %zu bytes\n", pass,
              static_cast<int>(kind.size()), kind.data(), length);
  ++failures;
}

void check_block(std::string_view text, std::string_view kind) {
  std::vector<char> input(text.size() + wendle::detail::block_overrun);
  std::memcpy(input.data(), text.data(), text.size());
  const std::size_t room = wendle::detail::block_output_room(text.size());
  std::vector<char> expected(room);
  const std::size_t expected_length = portable_kernel::rewrite_block(input.data(), text.size(), expected.data());
  for (const block_kernel& kernel : block_passes) {
    std::vector<char> output(room);
    const std::size_t length = kernel.pass(input.data(), text.size(), output.data());
    if (length != expected_length || std::memcmp(output.data(), expected.data(), length) != 0) {
      report(kernel.name, kind, text.size());
    }
  }
}

void check_in_place(std::string_view text, std::string_view kind) {
  for (const in_place_kernel& kernel : in_place_passes) {
    std::vector<char> expected(text.begin(), text.end());
    std::vector<char> output(text.begin(), text.end());
    const std::size_t expected_length = kernel.portable(expected.data(), expected.size());
    const std::size_t length = kernel.simd128(output.data(), output.size());
    if (length != expected_length || std::memcmp(output.data(), expected.data(), length) != 0) {
      report(kernel.name, kind, text.size());
    }
  }
}

// A line is one piece: no line feed, at most max_piece_length bytes.
std::string one_line(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  text.resize(std::min(text.size(), wendle::max_piece_length));
  return text;
}

// Pieces in place are what a line feed ends: a line feed put in wherever
// a line would grow past max_piece_length bytes.
std::string as_pieces(std::string_view text) {
  std::string pieces;
  std::size_t line = 0;
  for (const char byte : text) {
    if (byte != '\n' && line == wendle::max_piece_length) {
      pieces += '\n';
      line = 0;
    }
    pieces += byte;
    line = byte == '\n' ? 0 : line + 1;
  }
  return pieces;
}

std::string read_file(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::perror(path);
    std::exit(1);
  }
  std::string text;
  std::vector<char> buffer(std::size_t{1} << 16U);
  std::size_t count = 0;
  while ((count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    text.append(buffer.data(), count);
  }
  const bool failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || failed) {
    std::perror(path);
    std::exit(1);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Lengths about a stride (16 and 32), a piece (198) and a block.
  constexpr std::size_t lengths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 100, 197, 198, 199, 250, 400, 1000, 5000, 70000};
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    for (const std::size_t length : lengths) {
      check_block(rule_rich(length, seed), "rule-rich text");
      check_block(random_bytes(length, seed), "random bytes");
      check_in_place(as_pieces(rule_rich(length, seed)), "rule-rich pieces");
      check_in_place(one_line(rule_rich(length, seed)), "a rule-rich line");
    }
  }
  if (argc > 1) {
    const std::string corpus = read_file(argv[1]);
    check_block(corpus, "the corpus");
    check_in_place(as_pieces(corpus), "the corpus as pieces");
  }
  return failures == 0 ? 0 : 1;
}
