#!/bin/sh
# Each of the engine's objects holds only the instructions its processors are sure to have:
# the AVX2 kernel no AVX-512 (EVEX-only registers and masks), everything outside the vector
# kernels no 256- or 512-bit registers at all, and nothing outside the SHA-instruction kernels
# the SHA instructions; and the kernels define no symbol the linker could merge with a copy
# compiled for another target (weak, as inline functions are; the exception-handling
# personality's reference holds no code and does not count).
#   kernel_isa_check.sh objdump nm object...
set -eu
objdump=$1 nm=$2
shift 2
status=0
fail() { echo "$1" >&2; status=1; }
sha='sha(1|256)(rnds|msg|nexte)'
for object in "$@"; do
  listing=$("$objdump" -d --no-show-raw-insn "$object")
  case $object in
    *_avx512*)
      echo "$listing" | grep -q zmm || fail "$object: no AVX-512 code at all" ;;
    *_avx2*)
      if echo "$listing" | grep -Eq 'zmm|%k[0-7]|[xy]mm(1[6-9]|2[0-9]|3[01])|\{1to'; then
        fail "$object: AVX-512 instructions in the AVX2 kernel"
      fi ;;
    *)
      if echo "$listing" | grep -Eq 'ymm|zmm'; then
        fail "$object: wide vector instructions outside the vector kernels"
      fi ;;
  esac
  case $object in
    *_shani*)
      echo "$listing" | grep -Eq "$sha" || fail "$object: no SHA instructions at all" ;;
    *)
      if echo "$listing" | grep -Eq "$sha"; then
        fail "$object: SHA instructions outside the SHA-instruction kernels"
      fi ;;
  esac
  case $object in
    *md5_lanes*|*sha256_lanes*|*_shani*|*sha512_avx2*|*crc32_pclmul*|*crc32_avx512*|*xxh3_avx*)
      weak=$("$nm" --defined-only "$object" | awk '$2 ~ /^[WVuw]$/ && $3 !~ /^DW\.ref\./ { print $3 }')
      [ -z "$weak" ] || fail "$object: weak symbols: $weak" ;;
  esac
done
[ $status -eq 0 ] && echo "$# objects checked"
exit $status
