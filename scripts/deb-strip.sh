#!/bin/sh
# The strip of the Debian package build (CMAKE_STRIP of scripts/package.sh).
# As dh_strip does, it removes the debugging symbols and the sections that only
# name the compiler (.comment, .note), which a package does not ship.
exec strip --remove-section=.comment --remove-section=.note "$@"
