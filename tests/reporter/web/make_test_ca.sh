#!/usr/bin/env bash
# Makes a certificate authority for a test and a server certificate for 127.0.0.1 signed by
# it: OUTDIR/ca.pem, OUTDIR/server.pem, OUTDIR/server.key.
set -euo pipefail
out=$1
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/ca.key" -out "$out/ca.pem" -days 2 \
  -subj /CN=ZentraLog-Test-CA 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$out/server.key" -out "$out/server.csr" \
  -subj /CN=127.0.0.1 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' >"$out/server.ext"
openssl x509 -req -in "$out/server.csr" -CA "$out/ca.pem" -CAkey "$out/ca.key" \
  -CAcreateserial -out "$out/server.pem" -days 2 -extfile "$out/server.ext" 2>/dev/null
