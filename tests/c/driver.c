/* Reads one sample a line from standard input, runs the filter of the
   header FILTER_HEADER (its names prefixed FILTER, its macros FILTER_UPPER)
   and prints each output as wdf_rtl --simulate does: a line each, with
   both outputs "low-pass high-pass". */
#include <stdio.h>

#include FILTER_HEADER

#define JOIN(a, b) a##b
#define NAME(a, b) JOIN(a, b)

int main(void) {
    NAME(FILTER, _state) s;
    long long v;
    NAME(FILTER, _init)(&s);
    while (scanf("%lld", &v) == 1) {
        NAME(FILTER, _sample) y[NAME(FILTER_UPPER, _OUTPUTS)];
        int n = NAME(FILTER, _step)(&s, (NAME(FILTER, _sample))v, y), k;
        for (k = 0; k < n; k += NAME(FILTER_UPPER, _WORDS)) {
            if (NAME(FILTER_UPPER, _WORDS) == 2)
                printf("%lld %lld\n", (long long)y[k], (long long)y[k + 1]);
            else
                printf("%lld\n", (long long)y[k]);
        }
    }
    return 0;
}
