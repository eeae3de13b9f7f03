#!/bin/sh
# Each rung of the source tree includes only the rungs below it: platform/, then link/, then
# update/, then wizard/ and cli/ (side by side), then the front ends ui/*; the simulator (sim/)
# is never included by the product.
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
exit $status
