#!/bin/sh
# Starts or stops the throwaway MariaDB server that the MySQL tests share for one test run:
#   mariadb-test-server.sh start FOLDER    a fresh data folder, a Unix socket FOLDER/s and a
#                                          free 127.0.0.1 port (written to FOLDER/port)
#   mariadb-test-server.sh stop FOLDER     stops it and removes the folder
# Root logs in by socket only; the tests use their own user with a password (FOLDER/login:
# user, password). Nothing system-wide is started or touched.
set -eu
action=$1
folder=$2

stop_server() {
  if [ -f "$folder/pid" ]; then
    pid=$(cat "$folder/pid")
    kill "$pid" 2>/dev/null || true
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
    kill -9 "$pid" 2>/dev/null || true
  fi
}

case "$action" in
start)
  stop_server
  rm -rf "$folder"
  mkdir -p "$folder/data"
  run_as=""
  [ "$(id -u)" = 0 ] && run_as="--user=root"  # mariadbd refuses root without it
  # --skip-test-db: without it the bootstrap also creates anonymous accounts.
  mariadb-install-db --no-defaults $run_as --datadir="$folder/data" --skip-test-db \
    --auth-root-authentication-method=socket --auth-root-socket-user="$(id -un)" >"$folder/install.log" 2>&1 ||
    { cat "$folder/install.log" >&2; exit 1; }
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
  cat >"$folder/init.sql" <<SQL
CREATE USER IF NOT EXISTS 'qvtest'@'localhost' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS 'qvtest'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'qvtest'@'localhost';
GRANT ALL PRIVILEGES ON *.* TO 'qvtest'@'127.0.0.1';
SQL
  chmod 600 "$folder/init.sql"
  # Under --no-defaults the server would be latin1; the packaged configuration is utf8mb4.
  setsid mariadbd --no-defaults $run_as --datadir="$folder/data" --socket="$folder/s" --port="$port" \
    --bind-address=127.0.0.1 --pid-file="$folder/pid" --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_general_ci --init-file="$folder/init.sql" --skip-log-bin \
    --innodb-buffer-pool-size=32M --log-error="$folder/server.log" </dev/null >/dev/null 2>&1 &
  i=0
  until MYSQL_PWD="$password" mariadb-admin --no-defaults --socket="$folder/s" -uqvtest ping >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 300 ]; then
      echo "the test server did not start:" >&2
      cat "$folder/server.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "$port" >"$folder/port"
  printf 'qvtest\n%s\n' "$password" >"$folder/login"
  chmod 600 "$folder/login"
  echo "test server up: socket $folder/s, port $port"
  ;;
stop)
  stop_server
  rm -rf "$folder"
  ;;
*)
  echo "usage: $0 start|stop FOLDER" >&2
  exit 2
  ;;
esac
