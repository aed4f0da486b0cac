#!/bin/sh
# What a module takes from the program that loads it: its undefined symbols, written as the
# linker's dynamic list (so that the program exports them) and as a linker script of EXTERN lines
# (so that the program links the parts of its library that only the module calls), the C++
# library's among them where the program links it in. Symbols that the shared libraries define
# are listed too and do no harm: the program defines none of them.
# Usage: module_imports.sh NM MODULE DYNAMIC_LIST LINKER_SCRIPT
set -e
nm=$1 module=$2 list=$3 script=$4
symbols=$("$nm" -D --undefined-only "$module" | sed -n 's/^ *[Uw] \([^@]*\).*/\1/p' | sort -u)
{
    echo "{"
    for symbol in $symbols; do echo "  $symbol;"; done
    echo "};"
} > "$list.new"
for symbol in $symbols; do echo "EXTERN($symbol)"; done > "$script.new"
mv "$list.new" "$list"
mv "$script.new" "$script"
