#!/usr/bin/env bash
# x_gone_test.sh thirty times over (three to four minutes): the save when the X server goes away
# must hold every time. Left out of the everyday loop, as the soak is.
VISTREL_X_GONE_TRIES=${VISTREL_X_GONE_TRIES:-30} exec bash "$(dirname "$0")/x_gone_test.sh" "$@"
