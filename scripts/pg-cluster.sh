#!/usr/bin/env bash
# A PostgreSQL cluster of the tests' own: made in a temporary folder, listening on a free
# loopback port only, owned by the current user (root hands it to the unprivileged
# "postgres" account, since the server refuses to run as root). No system cluster is touched.
#
#   scripts/pg-cluster.sh start     prints the lines of an env file: KAVRA_PG_DIR, KAVRA_PG_PORT,
#                                   KAVRA_PG_USER, KAVRA_PG_PASSWORD (a fresh random password)
#   scripts/pg-cluster.sh stop DIR  stops the server and removes DIR whole
#   scripts/pg-cluster.sh halt DIR  stops the server, keeping the cluster (a server gone mid-session)
#   scripts/pg-cluster.sh resume DIR starts it again on its port
#   scripts/pg-cluster.sh run CMD…  starts a cluster, runs CMD with those variables exported,
#                                   then stops and removes the cluster whatever CMD's result
set -euo pipefail

pg_bin() {
  local d
  for d in /usr/lib/postgresql/*/bin; do
    if [ -x "$d/initdb" ]; then echo "$d"; return 0; fi
  done
  echo "missing command 'initdb' (Debian package postgresql): run scripts/install-deps.sh" >&2
  exit 127
}

as_owner() { # runs a command as the cluster's owner
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

start() {
  local bin dir port user password
  bin=$(pg_bin)
  dir=$(mktemp -d "${TMPDIR:-/tmp}/kavra-pg.XXXXXXXX")
  chmod 755 "$dir"
  user=kavra_admin
  password=$(python3 -c 'import secrets; print(secrets.token_hex(16))')
  printf '%s\n' "$password" >"$dir/pwfile"
  [ "$(id -u)" -ne 0 ] || chown -R postgres: "$dir"
  chmod 600 "$dir/pwfile"
  if ! as_owner "$bin/initdb" -D "$dir/data" -U "$user" --pwfile="$dir/pwfile" -A scram-sha-256 -E UTF8 \
    --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    return 1
  fi
  rm -f "$dir/pwfile"
  local tries
  for tries in 1 2 3 4 5; do
    port=$(free_port)
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=40" start >/dev/null; then
      echo "$port" >"$dir/port"
      printf 'KAVRA_PG_DIR=%s\nKAVRA_PG_PORT=%s\nKAVRA_PG_USER=%s\nKAVRA_PG_PASSWORD=%s\n' \
        "$dir" "$port" "$user" "$password"
      return 0
    fi
  done
  cat "$dir/server.log" >&2 || true
  rm -rf "$dir"
  return 1
}

stop() {
  local dir=${1:?cluster folder}
  check_dir "$dir"
  [ -d "$dir" ] || return 0
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$(pg_bin)/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
}

check_dir() {
  case "$1" in "${TMPDIR:-/tmp}"/kavra-pg.*) ;; *) echo "not a test cluster: $1" >&2; return 1 ;; esac
}

halt() {
  check_dir "${1:?cluster folder}"
  as_owner "$(pg_bin)/pg_ctl" -D "$1/data" -m fast -w stop >/dev/null
}

resume() {
  check_dir "${1:?cluster folder}"
  local port
  port=$(cat "$1/port")
  as_owner "$(pg_bin)/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 30 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $1 -c fsync=off -c max_connections=40" start >/dev/null
}

case "${1:-}" in
  start) start ;;
  halt) halt "${2:-}" ;;
  resume) resume "${2:-}" ;;
  stop) stop "${2:-}" ;;
  run)
    shift
    env_lines=$(start)
    dir=$(sed -n 's/^KAVRA_PG_DIR=//p' <<<"$env_lines")
    trap 'stop "$dir"' EXIT INT TERM
    while IFS= read -r line; do export "${line?}"; done <<<"$env_lines"
    # The driver's own trace (CommLog in the system's driver list) leaves a log per connection
    # in /tmp: the run reads a copy of the list with tracing off.
    drivers=$(odbcinst -j 2>/dev/null | sed -n 's/^DRIVERS[. ]*: *//p')
    if [ -n "$drivers" ] && [ -f "$drivers" ]; then
      mkdir -p "$dir/odbc"
      sed -E 's/^[[:space:]]*(CommLog|Debug)[[:space:]]*=.*/\1=0/' "$drivers" >"$dir/odbc/odbcinst.ini"
      sysdsn=$(odbcinst -j 2>/dev/null | sed -n 's/^SYSTEM DATA SOURCES[. ]*: *//p')
      if [ -n "$sysdsn" ] && [ -f "$sysdsn" ]; then cp "$sysdsn" "$dir/odbc/odbc.ini"; fi
      export ODBCSYSINI=$dir/odbc
    fi
    set +e
    "$@"
    rc=$?
    exit $rc
    ;;
  *) echo "usage: $0 start | stop DIR | run COMMAND..." >&2; exit 2 ;;
esac
