# Shared by ./run, ./test and .ci/run: install what is missing, configure and build.
# Source it from the repository root.

# missing_packages [LIST]: the packages of LIST (default scripts/packages.txt) not installed.
missing_packages() {
    local list=${1:-scripts/packages.txt} pkg missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$list"
    echo "${missing[@]}"
}

# ensure_packages [LIST]: install what LIST (default scripts/packages.txt) names and is missing.
ensure_packages() {
    local missing
    missing=$(missing_packages "${1:-scripts/packages.txt}")
    [[ -z "$missing" ]] && return 0
    echo "Installing missing packages: $missing"
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        if command -v sudo >/dev/null; then sudo=(sudo); else
            echo "Not root and no sudo: install these packages first: $missing" >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    # shellcheck disable=SC2086
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

njobs() { nproc 2>/dev/null || echo 4; }

# build_tree DIR [cmake options...]: configure (once) and build everything into DIR.
build_tree() {
    local dir=$1; shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$(njobs)"
}
