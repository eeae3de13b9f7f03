#!/bin/sh
# Each rung of the source tree includes only the rungs below it: platform/, then link/, then
# update/, then wizard/ and cli/ (side by side), then the front ends ui/*; the simulator (sim/)
# is never included by the product; the update session's own pieces only within update/.
#   sh tests/ladder_test.sh SOURCE_DIR
set -eu
cd "$1"
status=0
check() {  # directory, the rungs above it as an extended regular expression
  found=$(grep -rnE "#include \"($2)/" "$1" 2>/dev/null || true)
  if [ -n "$found" ]; then
    echo "$1/ includes what is above it:"
    echo "$found"
    status=1
  fi
}
check platform 'link|update|wizard|ui|cli|sim'
check link 'update|wizard|ui|cli|sim'
check update 'wizard|ui|cli|sim'
check wizard 'ui|cli|sim'
check cli 'wizard|ui|sim'
check ui 'cli|sim'
# The pieces of an update's device work are the update session's alone: everything else drives
# update::Session.
found=$(grep -rn '#include "update/DeviceWork.h"' --include='*.cpp' --include='*.h' . |
  grep -v '^\./update/' || true)
if [ -n "$found" ]; then
  echo "only update/ may include update/DeviceWork.h (the others drive update::Session):"
  echo "$found"
  status=1
fi
exit $status
