# Shell helpers of the end-to-end tests: a private Firebird server on 127.0.0.1 (of
# scripts/firebird-test-server.sh) holding a fresh demo database. Source this file; the
# server is stopped by firebird_stop (for an EXIT trap).

# firebird_start SOURCE_DIR WORK_DIR: starts the server of WORK_DIR/server, creates the demo
# database WORK_DIR/demo.fdb and sets database to the connection string the program takes.
firebird_start() {
  firebird_script=$1/scripts/firebird-test-server.sh
  firebird_folder=$2/server
  # The server runs as user firebird and opens the database in WORK_DIR.
  chmod 755 "$2"
  "$firebird_script" start "$firebird_folder" >/dev/null
  bash "$1/scripts/create-demo-db.sh" "$2/demo.fdb" >/dev/null
  database=127.0.0.1/$(cat "$firebird_folder/port"):$2/demo.fdb
}

# firebird_halt: the server goes away; firebird_resume brings it back on the same port.
firebird_halt() {
  "$firebird_script" halt "$firebird_folder" >/dev/null
}
firebird_resume() {
  "$firebird_script" start "$firebird_folder" >/dev/null
}

firebird_stop() {
  if [ -n "${firebird_folder:-}" ]; then
    "$firebird_script" stop "$firebird_folder" >/dev/null
  fi
}

# sql STATEMENTS: runs them through the server and prints the result rows without blanks.
sql() {
  printf 'SET HEADING OFF;\n%s\n' "$1" |
    timeout 60 isql-fb -q -ch UTF8 -user SYSDBA -password plumbfern "$database" |
    sed '/^$/d;s/ *$//'
}
