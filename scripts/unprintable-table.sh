#!/usr/bin/env bash
# Writes src/cli/UnprintableCharacters.h: the characters above ASCII that glibc's C.UTF-8 locale
# does not call printable (iswprint), as ranges. md5sum quotes a name that holds one of them
# with octal escapes; the command line quotes as it does, on every system, from this table.
# Rerun after a glibc that knows a newer Unicode.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/table.c" <<'C'
#include <locale.h>
#include <stdio.h>
#include <wctype.h>
int main(void) {
    if (!setlocale(LC_ALL, "C.UTF-8")) return 1;
    long start = -1;
    int onLine = 0;
    for (long code = 0x80; code <= 0x110000; ++code) {
        const int surrogate = code >= 0xD800 && code <= 0xDFFF;
        const int unprintable = code < 0x110000 && !surrogate && !iswprint((wint_t)code);
        if (unprintable && start < 0) start = code;
        if (!unprintable && !surrogate && start >= 0) {
            printf("%s{0x%lX, 0x%lX},", onLine == 0 ? "    " : " ", start, code - 1);
            if (++onLine == 4) { printf("\n"); onLine = 0; }
            start = -1;
        }
    }
    if (onLine) printf("\n");
    return 0;
}
C
cc -O1 -o "$work/table" "$work/table.c"
{
    echo "// Made by scripts/unprintable-table.sh from glibc's C.UTF-8 locale ($(ldd --version | head -1 | sed 's/.* //'))."
    echo "// The code points above ASCII that are not printable (unassigned, controls, format"
    echo "// characters, noncharacters), first and last of each range, in order."
    echo "#pragma once"
    echo
    echo "#include <cstdint>"
    echo
    echo "struct TCodeRange {"
    echo "    std::uint32_t first, last;"
    echo "};"
    echo
    echo "inline constexpr TCodeRange UnprintableCharacters[] = {"
    "$work/table"
    echo "};"
} >src/cli/UnprintableCharacters.h
