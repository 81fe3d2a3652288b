// Exec to the first frame on screen, from outside the game: preloaded (LD_PRELOAD) over SDL_GL_SwapWindow, it
// notes when the first buffer swap returns, against the kernel's start time of the process (/proc/self/stat,
// field 22), and writes "first_swap_ms <ms>" to the file named by TUMBLEROO_FIRST_SWAP_FILE (else stderr).
// With TUMBLEROO_FIRST_SWAP_EXIT set the process then ends at once (start-up measured alone).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double ms_since_start(void) {
    FILE* in = fopen("/proc/self/stat", "r");
    if (!in) return -1.0;
    char text[4096];
    size_t n = fread(text, 1, sizeof text - 1, in);
    fclose(in);
    text[n] = '\0';
    char* p = strrchr(text, ')');  // after the command name, which may hold spaces
    if (!p) return -1.0;
    unsigned long long start_ticks = 0;
    // Fields 3 to 21, then the start time (22).
    for (int field = 3; field <= 22 && p; ++field) {
        p = strchr(p + 1, ' ');
        if (p && field == 22) start_ticks = strtoull(p + 1, NULL, 10);
    }
    struct timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6 - (double)start_ticks * 1000.0 / (double)sysconf(_SC_CLK_TCK);
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = NULL;
    static int seen = 0;
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    if (seen++) return;
    double ms = ms_since_start();
    const char* path = getenv("TUMBLEROO_FIRST_SWAP_FILE");
    FILE* out = path ? fopen(path, "w") : stderr;
    if (out) {
        fprintf(out, "first_swap_ms %.1f\n", ms);
        if (out != stderr) fclose(out);
    }
    if (getenv("TUMBLEROO_FIRST_SWAP_EXIT")) _exit(0);
}
