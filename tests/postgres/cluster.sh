#!/usr/bin/env bash
# A PostgreSQL cluster of the tests' own, in a folder of the build tree: made and started by the
# CTest fixture "postgres" before the tests that need a server, stopped after them. It listens
# on a Unix socket in that folder and on a free loopback port; nothing of the machine's own
# clusters is touched.
#
#   cluster.sh start DIR   makes DIR/data when missing, starts the server, writes DIR/connection.ini
#   cluster.sh stop DIR    stops the server by its process id
set -uo pipefail

action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
bin=${LANSHI_PG_BIN:-/usr/lib/postgresql/15/bin}
data="$dir/data"
info="$dir/connection.ini"

# The server refuses to run as root: as root (CI) it runs as an ordinary account on a folder
# that account owns.
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u nobody --)
fi

postmaster_pid() {
  [ -f "$data/postmaster.pid" ] && head -n 1 "$data/postmaster.pid"
}

stop() {
  rm -f "$info"
  [ -d "$data" ] || return 0
  pid=$(postmaster_pid)
  [ -n "${pid:-}" ] || return 0
  if ! "${as_owner[@]}" "$bin/pg_ctl" -D "$data" -m fast -w -t 60 stop >>"$dir/pg_ctl.log" 2>&1; then
    # Only the process named in this cluster's own pid file, and only when it is a postgres.
    if [ -r "/proc/$pid/comm" ] && grep -q postgres "/proc/$pid/comm"; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  return 0
}

start() {
  if [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL 15 is not installed ($bin/initdb is missing): scripts/install-deps.sh installs it" >&2
    exit 1
  fi
  mkdir -p "$dir"
  # A server left running by an interrupted run is stopped first: the port it had may be gone.
  stop
  if [ "${#as_owner[@]}" -gt 0 ]; then
    chown nobody "$dir"
    chmod 0700 "$dir"
  fi
  if [ ! -f "$data/PG_VERSION" ]; then
    rm -rf "$data"
    if ! "${as_owner[@]}" "$bin/initdb" -D "$data" -A trust -U lanshi -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      exit 1
    fi
  fi
  # A port no one listens on; when another program takes it first, the next try takes another.
  port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
  for _ in $(seq 1 20); do
    port=$(( port + 1 ))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      continue
    fi
    if "${as_owner[@]}" "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
        -o "-k $dir -p $port -c listen_addresses=127.0.0.1 -c fsync=off" start >"$dir/pg_ctl.log" 2>&1; then
      {
        echo "[Server]"
        echo "Socket=$dir"
        echo "Host=127.0.0.1"
        echo "Port=$port"
        echo "User=lanshi"
        echo "Pid=$(postmaster_pid)"
      } >"$info.new"
      mv "$info.new" "$info"
      return 0
    fi
    grep -q "could not bind\|already in use" "$dir/server.log" 2>/dev/null || break
  done
  cat "$dir/pg_ctl.log" "$dir/server.log" >&2 2>/dev/null
  exit 1
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
