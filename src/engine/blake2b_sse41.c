/* BLAKE2b's official SSE code (third_party/blake2/blake2b.c) compiled for SSE4.1, which loads
   the message words with its blends and rotates with SSSE3's byte shuffle. Its functions are
   renamed so that they link beside the reference code's; both keep the same blake2b_state, so a
   message may be started by one and fed by the other. */
#define blake2b_init_param blake2b_sse41_init_param
#define blake2b_init blake2b_sse41_init
#define blake2b_init_key blake2b_sse41_init_key
#define blake2b_update blake2b_sse41_update
#define blake2b_final blake2b_sse41_final
#define blake2b blake2b_sse41
#define blake2 blake2b_sse41_blake2

#include "blake2/blake2b.c"
