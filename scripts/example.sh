#!/bin/sh
# The main job on the bundled example: builds quarnel and compares the
# example unit with its ".~pa" backup (the version before the last edit).
set -eu
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quarnel -j "$(nproc)" >/dev/null
exec ./build/console/quarnel examples/Inventory.pas
