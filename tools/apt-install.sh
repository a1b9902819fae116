#!/usr/bin/env bash
# Installs the named Debian packages without questions, refreshing the package lists first.
set -euo pipefail
sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
