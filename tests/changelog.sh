#!/bin/sh
# debian/changelog and CHANGELOG.md have an entry for the same versions, in
# the same order, the first of them the project's own version.
# Usage: changelog.sh SOURCE-DIR VERSION
source=$1 version=$2
debian=$(sed -n 's/^kshift (\([^)]*\)).*/\1/p' "$source/debian/changelog" | tr '\n' ' ')
users=$(sed -n 's/^## \([^ ]*\).*/\1/p' "$source/CHANGELOG.md" | tr '\n' ' ')
status=0
if [ "$debian" != "$users" ]; then
    echo "debian/changelog has entries for: $debian"
    echo "CHANGELOG.md has entries for:     $users"
    status=1
fi
if [ "${debian%% *}" != "$version" ]; then
    echo "the first entry of debian/changelog is for ${debian%% *}, the project's version is $version"
    status=1
fi
exit $status
