#!/bin/sh
# The main job on the bundled example: installs what building quarnel needs
# (no Qt, no test libraries), builds quarnel alone in build-console and
# compares the example unit with its ".~pa" backup (the version before the
# last edit).
set -eu
cd "$(dirname "$0")/.."
./scripts/deps.sh console
cmake -S . -B build-console -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARNEL_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build-console --target quarnel -j "$(nproc)" >/dev/null
exec ./build-console/console/quarnel examples/Inventory.pas
