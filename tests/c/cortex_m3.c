/* The header's filter on a Cortex-M3 under QEMU (machine mps2-an385,
   -semihosting): the samples read from the host's file "x.bin" (32-bit
   little-endian words), each through FILTER_step, the output words written
   to "y.bin". No C library: the startup, the semihosting calls and the
   filter. FILTER_HEADER, FILTER and FILTER_UPPER name the header. */
#include <stddef.h>
#include <stdint.h>

#include FILTER_HEADER

#define JOIN(a, b) a##b
#define NAME(a, b) JOIN(a, b)
#define SAMPLE NAME(FILTER, _sample)

/* A semihosting call: operation in r0, its block in r1, the answer in r0. */
static int semihost(int operation, const void *block) {
    register int r0 __asm__("r0") = operation;
    register const void *r1 __asm__("r1") = block;
    __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

static size_t length(const char *s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

static int host_open(const char *name, int mode) {
    const uintptr_t block[3] = {(uintptr_t)name, (uintptr_t)mode, (uintptr_t)length(name)};
    return semihost(0x01, block);
}

/* The bytes moved of n. */
static size_t host_read(int fd, void *to, size_t n) {
    const uintptr_t block[3] = {(uintptr_t)fd, (uintptr_t)to, (uintptr_t)n};
    return n - (size_t)semihost(0x06, block);
}

static size_t host_write(int fd, const void *from, size_t n) {
    const uintptr_t block[3] = {(uintptr_t)fd, (uintptr_t)from, (uintptr_t)n};
    return n - (size_t)semihost(0x05, block);
}

static void host_exit(int failed) {
    /* ADP_Stopped_ApplicationExit, or an internal error. */
    semihost(0x18, (const void *)(uintptr_t)(failed ? 0x20024 : 0x20026));
    for (;;) {
    }
}

/* One sample a call, not inlined: the step function's own instructions. */
__attribute__((noinline)) int filter_step(NAME(FILTER, _state) *s, SAMPLE x, SAMPLE *y) {
    return NAME(FILTER, _step)(s, x, y);
}

static NAME(FILTER, _state) state;
static int32_t in[256], out[256 * NAME(FILTER_UPPER, _OUTPUTS)];

static int run(void) {
    const int x = host_open("x.bin", 1), y = host_open("y.bin", 5);
    size_t got;
    if (x < 0 || y < 0) return 1;
    NAME(FILTER, _init)(&state);
    while ((got = host_read(x, in, sizeof in)) > 0) {
        size_t i, words = 0;
        for (i = 0; i < got / sizeof in[0]; ++i) {
            SAMPLE w[NAME(FILTER_UPPER, _OUTPUTS)];
            int k, n = filter_step(&state, (SAMPLE)in[i], w);
            for (k = 0; k < n; ++k) out[words++] = (int32_t)w[k];
        }
        if (host_write(y, out, words * sizeof out[0]) != words * sizeof out[0]) return 1;
    }
    return 0;
}

extern uint32_t _bss_start, _bss_end, _stack_top;

void reset(void) {
    uint32_t *p;
    for (p = &_bss_start; p < &_bss_end; ++p) *p = 0;
    host_exit(run());
}

static void fault(void) { host_exit(1); }

__attribute__((section(".vectors"), used)) static void (*const vectors[16])(void) = {
    (void (*)(void))(uintptr_t)&_stack_top, reset, fault, fault, fault, fault, fault,
};
