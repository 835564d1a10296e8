#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop game need, when any
# is missing. Both README commands call it; nothing else in the build downloads anything.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libglm-dev nlohmann-json3-dev libsqlite3-dev libbullet-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core libstb-dev
  libgl-dev libgl1-mesa-dri libegl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "deps: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
