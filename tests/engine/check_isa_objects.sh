#!/usr/bin/env bash
# The AVX2 and AVX-512 kernel objects must define nothing the linker could share with the rest
# of the library: a weak (inline or template) function compiled for AVX-512 might become the
# one copy every caller uses, and fault on a processor without it.
#   check_isa_objects.sh OBJECTS...   (the engine's objects, also as ;-lists; only the kernel ones
#                                     are checked)
set -euo pipefail
status=0
checked=0
IFS=';' read -r -a objects <<<"$*"
for object in "${objects[@]}"; do
  case "$(basename "$object")" in
    FastKernelsAvx2.cpp.o|FastKernelsAvx512.cpp.o) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  shared=$(nm -C "$object" | awk '$1 ~ /^[0-9a-f]+$/ && ($2 == "W" || $2 == "V" || $2 == "u") && $3 != "DW.ref.__gxx_personality_v0" { $1 = ""; $2 = ""; print }')
  if [ -n "$shared" ]; then
    echo "$object defines shared symbols:"
    echo "$shared"
    status=1
  fi
done
echo "checked $checked kernel objects"
exit $status
