# Sourced by run.sh and test.sh: the one release build, made with the system's default compiler
# (g++), so that the program people start is the program the tests run. Tests are configured
# here too; run.sh builds only the program.
configure_release_build() {
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEZAVU_TESTS=ON -DDEZAVU_WERROR=ON "$@"
  # Qt's moc step can miss headers added since the folder was configured; make it look again.
  find build-release -path '*_autogen/timestamp' -delete 2>/dev/null || true
}
