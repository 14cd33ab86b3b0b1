// Where the system has no ring of its own, every operation is the plain call.
#include "FileRing.h"

std::unique_ptr<TFileRing> MakeSystemRing(unsigned) { return nullptr; }
