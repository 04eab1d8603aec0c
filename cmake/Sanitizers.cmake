# -DLANSHI_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (./test.sh --asan, in build-asan/). The first fault ends the program with a report; the
# options below reach every test and every program of ours a test starts (the children inherit
# the environment; programs not built with the sanitizers ignore these variables).
option(LANSHI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(LANSHI_SANITIZER_ENV "")
# Test time limits are multiplied by this: sanitized programs run several times slower.
set(LANSHI_TEST_TIMEOUT_SCALE 1)
if(LANSHI_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "LANSHI_SANITIZE needs gcc or clang")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  set(LANSHI_TEST_TIMEOUT_SCALE 4)
  set(LANSHI_SANITIZER_ENV
      "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:abort_on_error=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0")
endif()
