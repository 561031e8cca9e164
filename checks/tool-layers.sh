#!/usr/bin/env bash
# The tool's layers see each other only through their include roots: a
# layer's sources find the headers of the layers it links, and no others.
# A quoted include with a path in it could reach around that, up a layer,
# so there is none in tool/.
#   checks/tool-layers.sh [REPOSITORY]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
if found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' tool); then
  echo "$found"
  echo "tool-layers: an include names a path; include a lower layer's header by its name" >&2
  exit 1
fi
