// What the kernels' target regions use from outside them, included by
// each kernel's file before its region opens: the instruction sets'
// intrinsics, the standard library, and the headers of the other layers.
// Included inside a region, a function of theirs would be compiled for
// the region's instruction set, and the linker might keep that copy for
// every caller, on processors without it.
#pragma once

#ifdef WENDLE_TARGET_REGION
#error "kernel_prelude.hpp is included before a kernel's target region opens"
#endif

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "blocker_groups.hpp"
#include "byte_moves.hpp"
#include "candidate_starts.hpp"
#include "change_lookups.hpp"
#include "effect_groups.hpp"
#include "inlining.hpp"
#include "kernel_functions.hpp"
#include "lane_window.hpp"
#include "pass_mode.hpp"
#include "pass_rules.hpp"
#include "rule_matcher.hpp"
#include "rule_overlaps.hpp"
#include "rule_pairs.hpp"
#include "run_pass.hpp"
#include "slot_layout.hpp"
#include "squeeze_orders.hpp"
#include "utf8_cut.hpp"
#include "wendle/wendle.hpp"
