#!/bin/sh
# Starts Kelvanto with a program folder of the user's own (the account sets, the default-account-set
# file, the login marker and the backups live there): $KELVANTO_HOME when it is set, otherwise
# $XDG_DATA_HOME/Kelvanto (~/.local/share/Kelvanto). On the first start the delivered account set is
# copied there from the package's read-only template; an existing file is never replaced.
set -eu
# The program folder, its account sets and backups are the user's alone: every account set carries
# the same key, so the permissions are all that keeps other users of the machine out.
umask 077

bindir=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$bindir")
template="$prefix/share/kelvanto/data/vlcustom.dll"

if [ -z "${KELVANTO_HOME:-}" ]; then
  case "${XDG_DATA_HOME:-}" in
    /*) data="$XDG_DATA_HOME" ;;
    *) data="$HOME/.local/share" ;;
  esac
  KELVANTO_HOME="$data/Kelvanto"
  export KELVANTO_HOME
fi

mkdir -p "$KELVANTO_HOME/data"
seeded="$KELVANTO_HOME/data/vlcustom.dll"
if [ ! -e "$seeded" ] && [ -f "$template" ]; then
  # Copied under a temporary name, then linked into place: the link fails rather than replace a
  # file that appeared meanwhile (a second start at the same moment).
  partial=$(mktemp "$KELVANTO_HOME/data/.vlcustom.XXXXXX")
  if cp "$template" "$partial" && chmod 600 "$partial"; then
    ln "$partial" "$seeded" 2>/dev/null || true
  fi
  rm -f "$partial"
fi

exec "$prefix/lib/kelvanto/vorlandCustom" "$@"
