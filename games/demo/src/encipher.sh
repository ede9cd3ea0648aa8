#!/usr/bin/env bash
# Makes the demo's enciphered game project from its plain source, under the demo bundle's game key:
#   games/demo/src/encipher.sh [path to zrcipher]      (default: build/tools/zrcipher/zrcipher)
# Run it after editing src/demo.gameproj.xml; the data tests check that the two agree.
set -euo pipefail
demo="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:-$demo/../../build/tools/zrcipher/zrcipher}"
"$tool" encipher "$demo" "$demo/src/demo.gameproj.xml" "$demo/demo.gameproj"
