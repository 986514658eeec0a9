#!/usr/bin/env bash
# Installs what building and testing the browser needs, on Debian 12, idempotently: the
# Debian packages (only those missing), the chrome's npm dependencies and the service
# stand-in's (devservice/, the Authentication emulator) from their lockfiles.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config git
    libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libsecret-1-dev libsodium-dev
    libargon2-dev libicu-dev nlohmann-json3-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
    bubblewrap xdg-dbus-proxy
    xvfb xauth openbox xcompmgr xdotool x11-utils imagemagick dbus dbus-x11 gnome-keyring
    nodejs npm
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
# A Node.js that is already installed (and new enough) is used as it is.
if command -v node >/dev/null 2>&1; then
    missing=("${missing[@]/nodejs}")
    missing=("${missing[@]/npm}")
fi
read -r -a missing <<< "${missing[*]}"

if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    sudo=""
    if [[ $(id -u) -ne 0 ]]; then
        sudo="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -q
    $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
node_minor=$(node -p 'process.versions.node.split(".")[1]')
if ((node_major < 20 || (node_major == 20 && node_minor < 19))); then
    echo "The chrome's build needs Node.js 20.19 or later; this machine has $(node --version)." >&2
    exit 1
fi

# npm ci in a folder only when its lockfile changed since the last install there.
npm_install() {
    local dir=$1 what=$2
    local stamp=$dir/node_modules/.vessaro-lock
    if [[ ! -f $stamp ]] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
        echo "Installing $what"
        (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$dir/package-lock.json" "$stamp"
    fi
}
npm_install chrome "the chrome's npm dependencies"
npm_install devservice "the service stand-in's npm dependencies (the Authentication emulator)"
