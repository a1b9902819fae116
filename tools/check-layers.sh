#!/usr/bin/env bash
# The application's folders form layers, each using only those below it:
#   util
#   platform, security, media, file_dialogs, the top-level app files' diagnostics and version
#   data
#   models
#   services
#   reports
#   state and the application state (app/app_state*, app/preference_*)
#   ui, and the program's start (app/main*, app/app_view*, app/guarded_application*)
# Prints every include of a higher layer and fails when there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The layer of a path below app/, as a number.
layer_of() {
    case "$1" in
        app/util/*) echo 0 ;;
        app/platform/* | app/security/* | app/media/* | app/file_dialogs/* | app/diagnostics.* | app/app_version.h) echo 1 ;;
        app/data/*) echo 2 ;;
        app/models/*) echo 3 ;;
        app/services/*) echo 4 ;;
        app/reports/*) echo 5 ;;
        app/state/* | app/app_state* | app/preference_*) echo 6 ;;
        *) echo 7 ;;
    esac
}

status=0
while IFS=: read -r file line included; do
    if (($(layer_of "$included") > $(layer_of "$file"))); then
        echo "$file:$line: includes $included, which is in a higher layer" >&2
        status=1
    fi
done < <(grep -rnoE '^#include "app/[^"]+"' app --include='*.h' --include='*.cpp' |
    sed -E 's/^([^:]+):([0-9]+):#include "([^"]+)"$/\1:\2:\3/')
if ((status != 0)); then
    echo "A layer uses only the layers below it (see tools/check-layers.sh)." >&2
fi
exit "$status"
