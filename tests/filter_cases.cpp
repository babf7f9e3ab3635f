// Decodes filter_cases.json: JSON as far as the cases use it (objects,
// arrays, strings, whole numbers), then the case format on top, in which a
// text is a string (its UTF-8 bytes) or a list of parts: a string, a
// string and how many times it repeats, or {"hex": ...} for bytes that are
// not UTF-8.
#include "filter_cases.hpp"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

// Reads the case file whole, parses its JSON into a tree of json_value, then turns that tree into
// input and output byte strings. json_reader works by recursive descent over one shared position,
// which moves only forward, and it throws at the first byte it cannot use. The functions after it
// know the case format but no JSON syntax: they walk the finished tree and throw through
// not_a_case when its shape is wrong. Either kind of error ends the reading, so no partial list of
// cases is returned.
struct json_value;
using json_array = std::vector<json_value>;
using json_object = std::map<std::string, json_value, std::less<>>;

// Arrays and objects are held through unique_ptr because json_value is still incomplete here and
// std::map need not accept an incomplete element type. A value can therefore be moved but not
// copied. Each accessor returns null when another type is held, so callers test the type and fetch
// the value in one step.
struct json_value {
  std::variant<std::string, std::int64_t, std::unique_ptr<json_array>, std::unique_ptr<json_object>> held;

  [[nodiscard]] const std::string* string() const { return std::get_if<std::string>(&held); }
  [[nodiscard]] const std::int64_t* number() const { return std::get_if<std::int64_t>(&held); }
  [[nodiscard]] const json_array* array() const {
    const auto* found = std::get_if<std::unique_ptr<json_array>>(&held);
    return found != nullptr ? found->get() : nullptr;
  }
  [[nodiscard]] const json_object* object() const {
    const auto* found = std::get_if<std::unique_ptr<json_object>>(&held);
    return found != nullptr ? found->get() : nullptr;
  }
};

// Each parsing method starts at at_ and leaves it just past what it read, which is what lets them
// call one another without passing positions.
class json_reader {
 public:
  explicit json_reader(std::string_view text) : text_(text) {}

  json_value document() {
    json_value value = next_value();
    skip_space();
    if (at_ != text_.size()) {
      fail("text after the document");
    }
    return value;
  }

 private:
  [[noreturn]] void fail(std::string_view what) const {
    throw std::runtime_error("filter_cases.json, byte " + std::to_string(at_) + ": " + std::string(what));
  }

  void skip_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }

  // Skips white space but does not consume the byte it returns. It throws at the end of the text,
  // so a caller that gets a byte may advance at_ by one without a check.
  char peek() {
    skip_space();
    if (at_ == text_.size()) {
      fail("the document ends early");
    }
    return text_[at_];
  }

  void expect(char c) {
    if (peek() != c) {
      fail(std::string("expected ") + c);
    }
    ++at_;
  }

  json_value next_value() {
    const char c = peek();
    if (c == '{') {
      return {std::make_unique<json_object>(object())};
    }
    if (c == '[') {
      return {std::make_unique<json_array>(array())};
    }
    if (c == '"') {
      return {string()};
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      return {number()};
    }
    // true, false and null end here too.
    fail("a value the cases do not use");
  }

  json_object object() {
    json_object members;
    expect('{');
    // The empty object is settled before the loop, so inside it a name must follow every comma:
    // {"a":1,} fails at the brace.
    if (peek() == '}') {
      ++at_;
      return members;
    }
    while (true) {
      std::string name = string();
      expect(':');
      // emplace leaves an existing entry alone, so of two members with the same name the first one
      // stays.
      members.emplace(std::move(name), next_value());
      if (peek() != ',') {
        break;
      }
      ++at_;
    }
    expect('}');
    return members;
  }

  json_array array() {
    json_array items;
    expect('[');
    if (peek() == ']') {
      ++at_;
      return items;
    }
    while (true) {
      items.push_back(next_value());
      if (peek() != ',') {
        break;
      }
      ++at_;
    }
    expect(']');
    return items;
  }

  // Reads whole numbers only. For 1.5 it stops at the point and returns 1, and the caller then
  // fails, finding neither a comma nor a closing bracket.
  std::int64_t number() {
    const bool negative = peek() == '-';
    at_ += negative ? 1 : 0;
    std::int64_t value = 0;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      value = value * 10 + (text_[at_++] - '0');
    }
    if (at_ == start) {
      fail("a number without digits");
    }
    return negative ? -value : value;
  }

  unsigned hex_digits(std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i, ++at_) {
      // The end of the text reads as a NUL, which is no hex digit, so a truncated escape fails
      // below instead of being read past the end.
      const char c = at_ < text_.size() ? text_[at_] : '\0';
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) {
        fail("a \\u escape without four hex digits");
      }
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
  }

  // A \u escape, and the low half that follows a high surrogate.
  unsigned code_point() {
    const unsigned first = hex_digits(4);
    if (first < 0xd800 || first > 0xdbff) {
      return first;
    }
    if (text_.substr(at_, 2) != "\\u") {
      fail("a high surrogate without its low half");
    }
    at_ += 2;
    const unsigned second = hex_digits(4);
    return 0x10000 + ((first - 0xd800) << 10U) + (second - 0xdc00);
  }

  // The lead byte's high bits tell the length, and each later byte carries six bits. U+20AC takes
  // the three-byte branch and becomes e2 82 ac.
  static void append_utf8(std::string& out, unsigned point) {
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xc0 | (point >> 6U));
      out += static_cast<char>(0x80 | (point & 0x3fU));
    } else if (point < 0x10000) {
      out += static_cast<char>(0xe0 | (point >> 12U));
      out += static_cast<char>(0x80 | ((point >> 6U) & 0x3fU));
      out += static_cast<char>(0x80 | (point & 0x3fU));
    } else {
      out += static_cast<char>(0xf0 | (point >> 18U));
      out += static_cast<char>(0x80 | ((point >> 12U) & 0x3fU));
      out += static_cast<char>(0x80 | ((point >> 6U) & 0x3fU));
      out += static_cast<char>(0x80 | (point & 0x3fU));
    }
  }

  std::string string() {
    expect('"');
    std::string out;
    while (true) {
      if (at_ == text_.size()) {
        fail("a string without its closing quote");
      }
      const char c = text_[at_++];
      if (c == '"') {
        return out;
      }
      if (c != '\\') {
        // Bytes outside escapes are copied as they are, so UTF-8 in the file passes through
        // unchanged.
        out += c;
        continue;
      }
      const char escaped = at_ < text_.size() ? text_[at_++] : '\0';
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          out += escaped;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          append_utf8(out, code_point());
          break;
        default:
          fail("an unknown escape");
      }
    }
  }

  // A view only: the text must outlive the reader. The values returned own their strings and do
  // not depend on it.
  std::string_view text_;
  std::size_t at_ = 0;
};

[[noreturn]] void not_a_case(std::string_view what) {
  throw std::runtime_error("filter_cases.json: " + std::string(what));
}

// Two digits make one byte, so "f09f" gives the bytes f0 and 9f.
std::string bytes_of_hex(const std::string& hex) {
  if (hex.size() % 2 != 0) {
    not_a_case("\"hex\" holds two digits a byte");
  }
  std::string out;
  for (std::size_t at = 0; at < hex.size(); at += 2) {
    out += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  return out;
}

// Declared ahead because text_of and part_of call each other: the unit of a repeated part is
// itself a text.
std::string text_of(const json_value& value);

std::string part_of(const json_value& part) {
  if (const std::string* text = part.string()) {
    return *text;
  }
  if (const json_object* object = part.object()) {
    const auto hex = object->find("hex");
    if (hex == object->end() || hex->second.string() == nullptr) {
      not_a_case("a part given as an object holds no \"hex\" string");
    }
    return bytes_of_hex(*hex->second.string());
  }
  const json_array* repeated = part.array();
  // The size is checked before element 1 is touched. ["ab", 3] gives "ababab"; a count of zero
  // gives nothing.
  if (repeated == nullptr || repeated->size() != 2 || (*repeated)[1].number() == nullptr) {
    not_a_case("a repeated part is a text and how many times it repeats");
  }
  const std::string unit = text_of((*repeated)[0]);
  std::string out;
  for (std::int64_t i = 0; i < *(*repeated)[1].number(); ++i) {
    out += unit;
  }
  return out;
}

// A list means different things by depth: here it is a sequence of parts, while a list inside it
// is a repetition. So ["x", ["ab", 2]] gives "xabab".
std::string text_of(const json_value& value) {
  if (const std::string* text = value.string()) {
    return *text;
  }
  const json_array* parts = value.array();
  if (parts == nullptr) {
    not_a_case("a text is a string or a list of parts");
  }
  std::string out;
  for (const json_value& part : *parts) {
    out += part_of(part);
  }
  return out;
}

// The reference points into the object given and lives only as long as it does.
const json_value& member(const json_object& object, std::string_view name) {
  const auto found = object.find(name);
  if (found == object.end()) {
    not_a_case("no \"" + std::string(name) + "\"");
  }
  return found->second;
}

}  // namespace

std::vector<filter_case> read_filter_cases() {
  // Binary mode keeps line ends as they are in the file, so the byte offsets in error messages
  // match it.
  std::ifstream file(WENDLE_FILTER_CASES, std::ios::binary);
  if (!file) {
    throw std::runtime_error("cannot read " WENDLE_FILTER_CASES);
  }
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  const json_value document = json_reader(text).document();
  // A document that is not an object gives null here and gets the same error as a member that is
  // not a list.
  const json_array* cases =
      document.object() != nullptr ? member(*document.object(), "pieces_and_lines").array() : nullptr;
  if (cases == nullptr) {
    not_a_case("\"pieces_and_lines\" is a list of cases");
  }
  std::vector<filter_case> out;
  for (const json_value& each : *cases) {
    if (each.object() == nullptr) {
      not_a_case("a case is an object with an input and an output");
    }
    out.push_back({text_of(member(*each.object(), "input")), text_of(member(*each.object(), "output"))});
  }
  return out;
}
