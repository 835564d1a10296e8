#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop game need, when any
# is missing. Both README commands call it; nothing else in the build downloads anything.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format clang-tidy
  libglm-dev nlohmann-json3-dev libsqlite3-dev libbullet-dev
  libsdl2-dev libsdl2-ttf-dev libx11-dev fonts-dejavu-core libstb-dev
  libgl-dev libgl1-mesa-dri libegl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool xauth bc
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
# The README's two commands may start at once on a fresh machine: the second waits for the
# first one's package lock instead of failing on it.
apt_opts=(-o DPkg::Lock::Timeout=900)
"${sudo_cmd[@]}" apt-get "${apt_opts[@]}" update -qq
"${sudo_cmd[@]}" apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
