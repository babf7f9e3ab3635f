/*
 * Pairs malloc with placement construction, and destruction with free, so a translator's memory
 * and lifetime are handled as two separate steps.
 */
#include "translator_memory.hpp"

#include <cstdlib>
#include <utility>

namespace wendle::io {

// Destroys before freeing, since free runs no destructor; unique_ptr does not call this for a null
// pointer.
void translator_deleter::operator()(translator* filter) const {
  std::destroy_at(filter);
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see the header
  std::free(filter);
}

translator_pointer make_translator(translator::sink output) {
  // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory): see the header
  void* memory = std::malloc(sizeof(translator));
  // Constructing at a null address would be undefined, so `output` goes unused here.
  if (memory == nullptr) {
    return nullptr;
  }
  return translator_pointer(std::construct_at(static_cast<translator*>(memory), std::move(output)));
}

}  // namespace wendle::io
