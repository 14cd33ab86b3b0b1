// Which code compresses SHA-1 and SHA-256 blocks: the processor's SHA instructions where it
// has them, found once at run time, else portable code that runs anywhere.
#pragma once

#include <optional>

enum class TShaKernel {
    Portable,         // plain C++, any processor
    ShaInstructions,  // x86's SHA extensions (SHA1RNDS4, SHA256RNDS2 and their helpers)
};

// Whether this processor can run the kernel.
bool ShaKernelSupported(TShaKernel kernel);
// The kernel SHA-1 and SHA-256 use: the forced one, else the fastest this processor has.
TShaKernel ShaKernelInUse();
// Makes SHA-1 and SHA-256 use the kernel from now on, in every thread, or with std::nullopt the
// fastest again. Returns false, changing nothing, when the processor cannot run the kernel.
// For tests and benchmarks.
bool ForceShaKernel(std::optional<TShaKernel> kernel);
const char* ShaKernelName(TShaKernel kernel);
