#!/usr/bin/env bash
# Starts a throwaway PostgreSQL 15 cluster for the tests of the store's server side, and
# prints the shell lines that point the tests at it:
#   eval "$(bash tools/start-postgres.sh)"
# ORVELIN_TEST_PG is a libpq connection string for the cluster's first superuser over a Unix
# socket; ORVELIN_TEST_PG_CTL is a script that restarts the cluster ("restart-immediate",
# "restart") or stops it and removes it ("stop").
#
# The cluster lives in a folder of its own under /tmp, listens on its socket there only (no TCP
# port, so that it meets no other server of the machine) and trusts that socket's users: it
# holds nothing but the tests' bases. PostgreSQL refuses to run as root, so where this runs as
# root (CI) the cluster belongs to the "postgres" user that Debian's package makes.
# Exits non-zero when the cluster cannot be made.
set -euo pipefail

bin=/usr/lib/postgresql/15/bin
[ -x "$bin/initdb" ] || { echo "PostgreSQL 15 is not installed (postgresql-15)" >&2; exit 1; }

dir=$(mktemp -d /tmp/orvelin-pg.XXXXXX)
as_owner=()
if [ "$(id -u)" = 0 ]; then
  id postgres >/dev/null 2>&1 || useradd --system --home-dir "$dir" --shell /usr/sbin/nologin postgres
  chown postgres: "$dir"
  as_owner=(runuser -u postgres --)
fi
chmod 755 "$dir"
port=5432

{
  "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U orvelin --auth=trust --encoding=UTF8 \
    --locale=C.UTF-8
  cat >>"$dir/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$dir'
port = $port
fsync = off
EOF
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/log" -w start
} >"$dir/setup.log" 2>&1 || { cat "$dir/setup.log" "$dir/log" >&2 2>/dev/null; exit 1; }

# The control script the tests call: a restart with "-m immediate" drops every connection as a
# crash of the server would.
ctl=$dir/ctl.sh
cat >"$ctl" <<EOF
#!/usr/bin/env bash
set -eu
pg_ctl() { ${as_owner[*]} $bin/pg_ctl -D $dir/data -l $dir/log -w "\$@" >/dev/null; }
case "\${1:-}" in
  restart-immediate) pg_ctl restart -m immediate ;;
  restart) pg_ctl restart -m fast ;;
  stop) pg_ctl stop -m fast; rm -rf $dir ;;
  *) echo "usage: \$0 restart-immediate|restart|stop" >&2; exit 2 ;;
esac
EOF
chmod 755 "$ctl"

echo "export ORVELIN_TEST_PG='host=$dir port=$port user=orvelin dbname=postgres'"
echo "export ORVELIN_TEST_PG_CTL='$ctl'"
