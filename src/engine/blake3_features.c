/* The official BLAKE3 code's record of the processor's instruction sets, which its testing
   switch (BLAKE3_TESTING) exports so that a kernel can be forced. Reached from C, where its
   type, _Atomic int, is. */
#include <stdatomic.h>

extern _Atomic int g_cpu_features;
unsigned get_cpu_features(void);

int Blake3DetectedFeatures(void) {
    /* What the dispatch sees, as after its own detection: found again, not taken from a
       forced value. */
    static _Atomic int detected = -1;
    if (detected < 0) {
        g_cpu_features = 1 << 30; /* its "not yet detected" */
        detected = (int)get_cpu_features();
    }
    return detected;
}

void Blake3SetFeatures(int features) { g_cpu_features = features; }
