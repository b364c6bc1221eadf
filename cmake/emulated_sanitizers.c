/* SPDX-License-Identifier: Zlib */
/* Linked into every target of a sanitized build whose programs run in qemu's user-mode emulator:
 * AddressSanitizer's options before those of the environment. LeakSanitizer cannot look there: it
 * stops the program's threads from a tracer thread, which the emulator does not start ("Failed
 * spawning a tracer thread (errno 22)", then "LeakSanitizer has encountered a fatal error" and
 * status 1 at every end), so leaks are not checked. Weak, as each target has a copy. */

__attribute__((weak, visibility("default"))) const char* __asan_default_options(void);

const char* __asan_default_options(void) { return "detect_leaks=0"; }
