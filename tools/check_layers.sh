#!/bin/sh
# Fails on an include that crosses the layers the wrong way. The system (capture, mode, render,
# ui, config) includes only itself and the virtual PC; the virtual PC (platform), the file helpers
# (files) and the module loader (modules) only themselves; the radio side anything but the host. The host and main.cpp
# may include anything. Usage: check_layers.sh [SOURCE_DIR], default the src/ beside this script.
src=${1:-$(dirname "$0")/../src}

# The folders that a folder's files may include; empty: any.
allowed() {
    case $1 in
        capture | mode | render | ui | config) echo "capture mode render ui config platform" ;;
        platform) echo "platform" ;;
        modules) echo "modules" ;;
        files) echo "files" ;;
        radio) echo "capture mode render ui config platform files modules radio" ;;
        *) echo "" ;;
    esac
}

status=0
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    permitted=$(allowed "$layer")
    [ -z "$permitted" ] && continue
    for file in $(find "$dir" -name '*.cpp' -o -name '*.h' | sort); do
        includes=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"/]*\)\/.*/\1/p' "$file")
        for target in $includes; do
            case " $permitted " in
                *" $target "*) ;;
                *)
                    echo "${file#"$src"/}: includes $target/, which $layer/ may not (only: $permitted)"
                    status=1
                    ;;
            esac
        done
    done
done
exit $status
