# A large regular file, or a pipe, rewritten on several threads
# (src/driver/threads/).
# It needs what not every POSIX host has: the cores this process may run
# on (sched_getaffinity, CPU_COUNT) and stacks it maps itself (MAP_STACK).
# Each is looked for once and the answer kept in the cache, where a build
# may set it to 0 to go without (the no-threads preset); without any of
# them, the program streams every input on one thread. WENDLE_FILE_THREADS
# says whether the build has the threaded path.
include(CheckCXXSymbolExists)
check_cxx_symbol_exists(sched_getaffinity sched.h WENDLE_HAVE_SCHED_GETAFFINITY)
check_cxx_symbol_exists(CPU_COUNT sched.h WENDLE_HAVE_CPU_COUNT)
check_cxx_symbol_exists(MAP_STACK sys/mman.h WENDLE_HAVE_MAP_STACK)
if(WENDLE_HAVE_SCHED_GETAFFINITY AND WENDLE_HAVE_CPU_COUNT AND WENDLE_HAVE_MAP_STACK)
  set(WENDLE_FILE_THREADS ON)
else()
  set(WENDLE_FILE_THREADS OFF)
endif()

# A file's chunks are 256 KiB: large enough that a chunk's hand-over, two
# short locked steps and a short read at its mark, costs little beside
# rewriting it; small enough that twelve threads' buffers stay well under
# 16 MiB. Twice as large, with two buffers a thread, was a little faster
# on eight threads and more, at a peak of 15.9 MiB.
# A thread costs its start and the first touch of its memory, as much as
# rewriting some of the first chunks it takes: a file gets a thread for
# every 12 chunks of it (3 MiB), near the count at which each size ran
# fastest (16 MB on 6 threads, 32 MB on 8, 64 MB on 12).
# A test build may give chunks of another size (tests/CMakeLists.txt);
# the tests take the size from here.
set(WENDLE_FILE_CHUNK_BYTES 262144 CACHE INTERNAL "The size of a file's chunk on threads")
set(WENDLE_FILE_CHUNKS_PER_THREAD 12 CACHE INTERNAL "How many chunks of a file take one more thread")
