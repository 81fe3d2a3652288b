// A heap allocation counter from outside the game: preloaded (LD_PRELOAD) over malloc and its kin, it counts
// every allocation of the process's main thread and of all its threads, and writes both counts when the process
// ends, to the file named by TUMBLEROO_ALLOC_COUNT_FILE (else to stderr):
//   main_thread_allocations <n>
//   all_thread_allocations <n>
// The game's per-frame figure is the difference of two runs that differ only in their number of frames (the
// same song at two frame rates), divided by the difference in frames: start-up and the results screen cancel.
#define _GNU_SOURCE
#include <stdatomic.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

// glibc's own entry points, so that the counter needs no dlsym (which itself allocates).
extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* p, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);
extern void __libc_free(void* p);

static atomic_ulong g_main;
static atomic_ulong g_all;
static pid_t g_pid;
static __thread int t_is_main = -1;

static void count(void) {
    if (t_is_main < 0) {
        if (g_pid == 0) g_pid = getpid();  // allocations of the dynamic loader come before any constructor
        t_is_main = (pid_t)syscall(SYS_gettid) == g_pid;
    }
    atomic_fetch_add_explicit(&g_all, 1, memory_order_relaxed);
    if (t_is_main) atomic_fetch_add_explicit(&g_main, 1, memory_order_relaxed);
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("TUMBLEROO_ALLOC_COUNT_FILE");
    FILE* out = path ? fopen(path, "w") : stderr;
    if (!out) return;
    fprintf(out, "main_thread_allocations %lu\nall_thread_allocations %lu\n", atomic_load(&g_main),
            atomic_load(&g_all));
    if (out != stderr) fclose(out);
}

void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) {
    count();
    return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}

void free(void* p) { __libc_free(p); }
