#!/usr/bin/env bash
# Makes the demo's enciphered game files from their plain sources, under the demo bundle's game key:
#   games/demo/src/encipher.sh [path to zrcipher]      (default: build/tools/zrcipher/zrcipher)
# Run it after editing a source in src/; the data and table tests check that each pair agrees.
set -euo pipefail
demo="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:-$demo/../../build/tools/zrcipher/zrcipher}"
"$tool" encipher "$demo" "$demo/src/demo.gameproj.xml" "$demo/demo.gameproj"
"$tool" encipher "$demo" "$demo/src/path.table.xml" "$demo/path.table"
