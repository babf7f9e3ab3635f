// What the compiler is told about inlining. The passes must be compiled
// into each kernel, with that kernel's instruction set, not called from
// it; and a rare path kept out of line so that it does not crowd the
// loops around it.
#pragma once

#if defined(__GNUC__)
#define WENDLE_ALWAYS_INLINE [[gnu::always_inline]] inline
#define WENDLE_NEVER_INLINE [[gnu::noinline]] inline
#else
#define WENDLE_ALWAYS_INLINE inline
#define WENDLE_NEVER_INLINE inline
#endif
