# Sourced by test.sh and fuzz.sh: the one test build, made with clang so that it serves both the
# tests and the fuzz targets (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer coverage).
configure_test_build() {
  # -O1: clang's unoptimised frames are so large that the script engine's stack budget would
  # allow far fewer nested calls than the program gives; the fuzzers run faster too.
  # Line tables are all the sanitizers' reports need, and much cheaper to build than full -g.
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
        -DCMAKE_CXX_COMPILER=clang++ -DDEZAVU_TESTS=ON -DDEZAVU_BENCH=ON -DDEZAVU_SANITIZE=ON \
        -DDEZAVU_FUZZ=ON -DDEZAVU_WERROR=ON "$@"
  # Qt's moc step can miss headers added since the folder was configured; make it look again.
  find build-test -path '*_autogen/timestamp' -delete 2>/dev/null || true
}
# Leak detection on; the suppressions name only Qt's, fontconfig's and the system's own memory.
# Dynamic TLS untracked: see DEZAVU_ASAN_OPTIONS in tests/CMakeLists.txt.
export ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1
