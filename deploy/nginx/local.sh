#!/usr/bin/env bash
# Runs the repo's nginx config unprivileged on loopback, over HTTPS with a certificate
# from a CA made here for this run (nothing on the machine trusts it; clients are handed
# RUN/ca.pem, or Chromium the CA's key hash).
#   deploy/nginx/local.sh start ROOT RUN   serve folder ROOT (laid out by scripts/publish.sh);
#                                          RUN holds the config, keys, logs and pid. Prints
#                                          "PORT n", "CA file" and "SPKI hash", then returns
#                                          with nginx running in the background.
#   deploy/nginx/local.sh stop RUN         stops the nginx started with that RUN
#   PORT=n   listen there (default: a free port, chosen here)
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
cmd=${1:-}

stop() {
  local run=$1 pid
  [ -f "$run/nginx.pid" ] || return 0
  pid=$(cat "$run/nginx.pid")
  kill -QUIT "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$run/nginx.pid"
}

make_certificates() {
  local run=$1
  [ -f "$run/server.pem" ] && [ -f "$run/ca.pem" ] && return 0
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  openssl req -x509 "${ec[@]}" -days 2 -subj "/CN=brivo local test CA" -keyout "$run/ca.key" -out "$run/ca.pem" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  openssl req "${ec[@]}" -subj /CN=127.0.0.1 -keyout "$run/server.key" -out "$run/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n' \
    >"$run/server.ext"
  openssl x509 -req -in "$run/server.csr" -CA "$run/ca.pem" -CAkey "$run/ca.key" -CAcreateserial -days 2 \
    -extfile "$run/server.ext" -out "$run/server-leaf.pem" 2>/dev/null
  # The whole chain, so that a client holding only the CA's key hash finds it.
  cat "$run/server-leaf.pem" "$run/ca.pem" >"$run/server.pem"
  rm -f "$run/ca.key" "$run/server.csr" "$run/server.ext" "$run/ca.srl"  # no more certificates from it
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start() {
  local root=$1 run=$2
  [ -d "$root" ] || { echo "nginx: no folder $root" >&2; exit 1; }
  mkdir -p "$run/tmp"
  run=$(cd "$run" && pwd)
  root=$(cd "$root" && pwd)
  stop "$run"
  make_certificates "$run"
  # The config's own includes are found beside it: the repo's files, not copies.
  ln -sfn "$HERE/brivo-site.conf" "$run/brivo-site.conf"
  ln -sfn "$HERE/brivo-headers.conf" "$run/brivo-headers.conf"
  local user=""
  [ "$(id -u)" -eq 0 ] && user="user root;"  # workers read the caller's private folders
  local tries=0 port
  while :; do
    port=${PORT:-$(free_port)}
    sed -e "s|@RUN@|$run|g" -e "s|@ROOT@|$root|g" -e "s|@PORT@|$port|g" -e "s|@USER@|$user|g" \
      "$HERE/local.conf.in" >"$run/nginx.conf"
    : >"$run/error.log"
    if nginx -p "$run" -c "$run/nginx.conf" -e "$run/error.log" 2>>"$run/error.log"; then break; fi
    tries=$((tries + 1))
    # Another process took the free port in between: pick again; anything else is fatal.
    if [ -n "${PORT:-}" ] || [ $tries -ge 5 ] || ! grep -q "Address already in use" "$run/error.log"; then
      cat "$run/error.log" >&2
      echo "nginx: could not start (config $run/nginx.conf)" >&2
      exit 1
    fi
  done
  echo "PORT $port"
  echo "CA $run/ca.pem"
  echo "SPKI $(openssl x509 -in "$run/ca.pem" -pubkey -noout | openssl pkey -pubin -outform der |
               openssl dgst -sha256 -binary | base64)"
}

case "$cmd" in
  start) [ $# -eq 3 ] || { echo "usage: $0 start ROOT RUN" >&2; exit 2; }; start "$2" "$3" ;;
  stop) [ $# -eq 2 ] || { echo "usage: $0 stop RUN" >&2; exit 2; }; stop "$2" ;;
  *) echo "usage: $0 start ROOT RUN | stop RUN" >&2; exit 2 ;;
esac
