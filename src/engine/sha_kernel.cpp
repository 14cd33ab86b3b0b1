#include "sha_kernel.h"

#include "forced_kernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

TForcedKernel<TShaKernel> forced;

#if defined(__x86_64__) || defined(__i386__)
// CPUID leaf 7's bit for the SHA extensions, asked directly: clang's __builtin_cpu_supports
// does not know "sha".
bool HasShaExtensions() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx >> 29 & 1) != 0;
}
#endif

}  // namespace

bool ShaKernelSupported(TShaKernel kernel) {
    switch (kernel) {
        case TShaKernel::Portable: return true;
#if defined(__x86_64__) || defined(__i386__)
        // The kernels also use SSSE3 and SSE4.1, which every processor with SHA has.
        case TShaKernel::ShaInstructions:
            return HasShaExtensions() && __builtin_cpu_supports("sse4.1");
#else
        case TShaKernel::ShaInstructions: return false;
#endif
    }
    return false;
}

TShaKernel ShaKernelInUse() {
    static const TShaKernel best = ShaKernelSupported(TShaKernel::ShaInstructions)
                                       ? TShaKernel::ShaInstructions
                                       : TShaKernel::Portable;
    return forced.Get().value_or(best);
}

bool ForceShaKernel(std::optional<TShaKernel> kernel) {
    return forced.Force(kernel, ShaKernelSupported);
}

const char* ShaKernelName(TShaKernel kernel) {
    switch (kernel) {
        case TShaKernel::Portable: return "portable";
        case TShaKernel::ShaInstructions: return "sha_instructions";
    }
    return "?";
}
