// The streaming filter: gathers input in a fixed buffer and rewrites the
// whole pieces in it at once; the unfinished piece at the end waits for the
// rest of its input.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "byte_order_mark.hpp"
#include "kernel_registry.hpp"
#include "piece_end.hpp"
#include "wendle/wendle.hpp"

namespace wendle {

namespace {

// An offer from rewrite_into lasts for one feed, commit or finish: however
// that call ends, a sink's exception included, the space is given up.
class offer_for_one_call {
 public:
  explicit offer_for_one_call(char_span& offered) noexcept : offered_(offered) {}
  offer_for_one_call(const offer_for_one_call&) = delete;
  offer_for_one_call& operator=(const offer_for_one_call&) = delete;
  offer_for_one_call(offer_for_one_call&&) = delete;
  offer_for_one_call& operator=(offer_for_one_call&&) = delete;
  ~offer_for_one_call() { offered_ = {}; }

 private:
  char_span& offered_;
};

}  // namespace

translator::translator(sink output) : output_(std::move(output)) {}

void translator::refuse_from_sink() const {
  if (in_sink_) {
    throw std::logic_error("wendle::translator called from inside its own sink");
  }
}

void translator::feed(std::string_view input) {
  refuse_from_sink();
  const offer_for_one_call offer(offered_);
  while (!input.empty()) {
    const char_span space = input_space();
    const std::size_t taken = std::min(input.size(), space.size());
    std::memcpy(space.data(), input.data(), taken);
    input.remove_prefix(taken);
    used_ += taken;
    if (used_ == input_capacity) {
      write_complete_pieces(false);
    }
  }
  write_complete_pieces(false);
}

// After write_complete_pieces the buffer holds at most one piece and the
// few bytes that settle where it ends, so there is always room.
char_span translator::input_space() {
  refuse_from_sink();
  return {input_.data() + used_, input_capacity - used_};
}

void translator::commit(std::size_t count) {
  refuse_from_sink();
  if (count > input_capacity - used_) {
    throw std::out_of_range("wendle::translator::commit: more than input_space() holds");
  }
  const offer_for_one_call offer(offered_);
  used_ += count;
  write_complete_pieces(false);
}

void translator::rewrite_into(char_span space) {
  refuse_from_sink();
  offered_ = space;
}

void translator::finish() {
  refuse_from_sink();
  const offer_for_one_call offer(offered_);
  write_complete_pieces(true);
  // Whatever is left is one unfinished piece, shorter than the longest.
  if (used_ > 0) {
    input_.at(used_++) = '\n';
  }
  write_complete_pieces(true);
  at_text_start_ = true;
}

void translator::continue_text() {
  refuse_from_sink();
  at_text_start_ = false;
}

void translator::reset() {
  refuse_from_sink();
  used_ = 0;
  at_text_start_ = true;
}

namespace {

// The last line feed in `text`, or npos. Looked for backwards a stretch at
// a time, each stretch with memchr, which the C library makes fast: a
// buffer that holds a long line, or text with no line feed at all, would
// otherwise be read byte by byte every time the buffer fills. The first
// stretches are short, since prose has a line feed near the end.
std::size_t last_line_feed(std::string_view text) {
  constexpr std::size_t first_stretch = 128;
  constexpr std::size_t longest_stretch = 4096;
  std::size_t end = text.size();
  for (std::size_t stretch = first_stretch; end > 0; stretch = std::min(2 * stretch, longest_stretch)) {
    const std::size_t begin = end > stretch ? end - stretch : 0;
    const char* const stop = text.data() + end;
    const char* last = nullptr;
    for (const char* at = text.data() + begin;
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(stop - at)))) != nullptr;
         ++at) {
      last = at;
    }
    if (last != nullptr) {
      return static_cast<std::size_t>(last - text.data());
    }
    end = begin;
  }
  return std::string_view::npos;
}

}  // namespace

// The buffer always starts where a piece does. The whole pieces in it end
// after its last line feed, or, when the line after that is already long,
// at the last of its cuts that the input so far settles: a cut next to
// the limit can depend on bytes that have yet to arrive.
void translator::write_complete_pieces(bool input_ends) {
  const std::string_view held(input_.data(), used_);
  const std::size_t last = last_line_feed(held);
  std::size_t complete = last == std::string_view::npos ? 0 : last + 1;
  while (used_ - complete >= max_piece_length) {
    const std::optional<std::size_t> piece = detail::piece_end(held.substr(complete), input_ends);
    if (!piece) {
      break;
    }
    complete += *piece;
  }
  if (complete == 0) {
    return;
  }
  // The offered space takes this rewrite right after the text the call's
  // earlier rewrites put there, if what is left of it is large enough;
  // once one rewrite does not fit, the rest of the call's go elsewhere
  // too, so that the texts in the space stay in the order of the output.
  const bool into_offer = offered_.size() >= detail::block_output_room(complete);
  if (!into_offer) {
    offered_ = {};
  }
  char* const rewritten = into_offer ? offered_.data() : rewritten_.data();
  const std::size_t length = detail::chosen_kernel().block(input_.data(), complete, rewritten);
  // The first piece always holds the mark and the character after it: a
  // mark holds no line feed, and is far shorter than a piece.
  if (at_text_start_ && detail::has_h_after_mark(held.substr(0, complete))) {
    detail::apply_h_after_mark(rewritten);
  }
  at_text_start_ = false;
  in_sink_ = true;
  try {
    output_(std::string_view(rewritten, length));
  } catch (...) {
    // What the sink took before it threw is all it gets: the input held
    // goes with the exception, and the translator starts afresh.
    in_sink_ = false;
    used_ = 0;
    at_text_start_ = true;
    throw;
  }
  in_sink_ = false;
  if (into_offer) {
    offered_ = {offered_.data() + length, offered_.size() - length};
  }
  std::memmove(input_.data(), input_.data() + complete, used_ - complete);
  used_ -= complete;
}

std::string translate(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / detail::shortest_cut_piece + 1);
  // On the heap: translate may be called on a thread with a small stack.
  const auto filter = std::make_unique<translator>([&out](std::string_view rewritten) { out.append(rewritten); });
  filter->feed(text);
  filter->finish();
  return out;
}

}  // namespace wendle
