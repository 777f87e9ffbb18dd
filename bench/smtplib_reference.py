#!/usr/bin/python3
"""Python's smtplib sending a message file to a local server, once per line read.

Usage: smtplib_reference.py PORT MESSAGE-FILE RECIPIENT

For every line on standard input it sends the file's bytes over a new connection (HELO,
RSET, MAIL, RCPT, DATA, as the reporter's client does) and prints the seconds it took.
"""
import smtplib
import sys
import time

port, path, recipient = int(sys.argv[1]), sys.argv[2], sys.argv[3]
with open(path, "rb") as message_file:
    message = message_file.read()
for _ in sys.stdin:
    start = time.perf_counter()
    client = smtplib.SMTP("127.0.0.1", port)
    client.helo("bench")
    client.rset()
    client.sendmail("lab@example.test", [recipient], message)
    client.close()
    print(time.perf_counter() - start, flush=True)
