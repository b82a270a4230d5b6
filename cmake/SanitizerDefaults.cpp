// Built into every program of the sanitizer build: leak detection on, with the outside
// libraries' own leaks (tests/lsan.supp) left out, and a stack for every undefined behaviour.
// Options given in the environment still win over these. Clang 14's leak check misreads the
// dynamic TLS of glibc 2.36 now and then and crashes; it does not follow __tls_get_addr here.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:intercept_tls_get_addr=0"; }
extern "C" const char* __lsan_default_options() { return "suppressions=" GAME_LSAN_SUPPRESSIONS; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

