// The engine: the leading-H rule, then each pattern rule in one pass over
// the text.
#include <cstring>
#include <string_view>

#include "compiled_rule.hpp"
#include "wendle/wendle.hpp"

namespace wendle {
namespace {

using detail::compiled_rule;
using detail::compiled_rules;

// Replaces every occurrence of the rule's pattern, left to right, and
// closes up the text behind each deletion. The search runs ahead of the
// writing, so it always reads text this pass has not yet edited.
std::size_t apply_rule(const compiled_rule& rule, char* text, std::size_t length) {
  const std::string_view original(text, length);
  std::size_t match = original.find(rule.pattern);
  if (match == std::string_view::npos) {
    return length;
  }
  std::size_t read = match;
  std::size_t write = match;
  const std::string_view replacement = rule.replacement_text();
  while (match != std::string_view::npos) {
    std::memmove(text + write, text + read, match - read);
    write += match - read;
    std::memcpy(text + write, replacement.data(), replacement.size());
    write += replacement.size();
    read = match + rule.step;
    match = original.find(rule.pattern, read);
  }
  std::memmove(text + write, text + read, length - read);
  return write + (length - read);
}

std::size_t apply_pattern_rules(char* text, std::size_t length) {
  for (const compiled_rule& rule : compiled_rules) {
    length = apply_rule(rule, text, length);
  }
  return length;
}

}  // namespace

std::size_t rewrite_line(char* piece, std::size_t length) {
  if (length > 0 && piece[0] == detail::leading_h) {
    piece[0] = detail::leading_h_replacement;
  }
  return apply_pattern_rules(piece, length);
}

std::size_t rewrite_pieces(char* text, std::size_t length) {
  // No pattern holds a line feed, so the pattern rules can run over all
  // the pieces at once; only the leading-H rule needs each piece's start.
  std::size_t start = 0;
  while (start < length) {
    if (text[start] == detail::leading_h) {
      text[start] = detail::leading_h_replacement;
    }
    const void* line_feed = std::memchr(text + start, '\n', length - start);
    if (line_feed == nullptr) {
      break;
    }
    start = static_cast<std::size_t>(static_cast<const char*>(line_feed) - text) + 1;
  }
  return apply_pattern_rules(text, length);
}

}  // namespace wendle
