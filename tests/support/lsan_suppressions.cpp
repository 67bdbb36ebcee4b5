// Linked into every test program. Under the leak sanitizer: SDL's start-up (video or audio) on
// a desktop opens a D-Bus connection whose buffers libdbus keeps until process exit, and that no
// SDL call frees. Not ours to fix.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
