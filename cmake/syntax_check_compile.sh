#!/bin/sh
# Runs a compile that writes no object (-fsyntax-only) and leaves an empty file where the object
# would be, so that the build counts it as made and reads the source again only when it changes.
#   syntax_check_compile.sh COMPILER ARGUMENT... -o OBJECT ...
"$@" || exit
while [ $# -gt 1 ]; do
  if [ "$1" = -o ]; then
    : >"$2"
    exit 0
  fi
  shift
done
