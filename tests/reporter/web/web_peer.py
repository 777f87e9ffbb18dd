#!/usr/bin/env python3
"""Test peers on 127.0.0.1 for the web uploads.

  web_peer.py http OUTDIR [CERT KEY]   multipart receiver (HTTPS with CERT and KEY)
  web_peer.py ftp ROOT USER PASSWORD   FTP server with one account, passive mode
  web_peer.py silent                   accepts connections and never answers
  web_peer.py sink                     reads every request's body and answers 200, nothing kept

Each prints its port on the first line of its output. The receiver writes, for every
request, OUTDIR/request-N.txt with the lines "method=", "path=", "header:NAME=", "field:NAME=",
"file:NAME=FILENAME size=N zip=ENTRY,ENTRY" (zip=? when the file is no zip archive) or
"body=" for another body, and "tail=" (the body's last 50 bytes). Paths ".../status/NNN" answer
NNN (with the location of the query's "to"), "/refresh" answers 200 with a refresh header to
"to", "/echo" answers the query's "page", "/loop" redirects to itself.
"""
import email.parser
import email.policy
import http.server
import os
import socket
import ssl
import io
import sys
import threading
import urllib.parse
import zipfile


def parse_multipart(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    fields, files = {}, []
    for part in message.iter_parts():
        disposition = part.get("Content-Disposition", "")
        name = part.get_param("name", header="content-disposition")
        filename = part.get_param("filename", header="content-disposition")
        payload = part.get_payload(decode=True) or b""
        if filename is None:
            fields[name] = payload.decode("latin-1")
        else:
            files.append({"name": name, "filename": filename, "bytes": payload,
                          "disposition": disposition})
    return fields, files


def zip_entries(data):
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            if archive.testzip() is not None:
                return "?"
            return ",".join(archive.namelist())
    except zipfile.BadZipFile:
        return "?"


class Receiver(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    counter = 0
    lock = threading.Lock()

    def log_message(self, *args):
        pass

    def answer(self, status, headers=(), text=b"ok"):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        with Receiver.lock:
            Receiver.counter += 1
            number = Receiver.counter
        lines = [f"method={self.command}", f"path={self.path}"]
        lines += [f"header:{name}={value}" for name, value in self.headers.items()]
        content_type = self.headers.get("Content-Type", "")
        if content_type.startswith("multipart/form-data"):
            fields, files = parse_multipart(content_type, body)
            lines += [f"field:{name}={value}" for name, value in fields.items()]
            for part in files:
                lines.append(f"file:{part['name']}={part['filename']} size={len(part['bytes'])}"
                             f" zip={zip_entries(part['bytes'])}")
        else:
            lines.append("body=" + body.decode("latin-1"))
        lines.append("tail=" + repr(body[-50:].decode("latin-1")))
        with open(os.path.join(self.server.outdir, f"request-{number}.txt"), "w") as out:
            out.write("\n".join(lines) + "\n")
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        moved = [("Location", query["to"])] if "to" in query else []
        steps = url.path.split("/")
        if len(steps) > 2 and steps[-2] == "status" and steps[-1].isdigit():
            self.answer(int(steps[-1]), moved)
        elif steps[-1] == "echo":
            self.answer(200, [], query["page"].encode("latin-1"))
        elif steps[-1] == "refresh":
            self.answer(200, [("Refresh", "0;url=" + query["to"])])
        elif steps[-1] == "loop":
            self.answer(302, [("Location", self.path)])
        else:
            self.answer(200)

    do_GET = handle_any
    do_POST = handle_any


class Sink(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        remaining = int(self.headers.get("Content-Length", "0"))
        while remaining > 0:
            remaining -= len(self.rfile.read(min(remaining, 1 << 20)))
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")


def serve_sink():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Sink)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


def serve_http(outdir, cert=None, key=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Receiver)
    server.daemon_threads = True
    server.outdir = outdir
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def serve_ftp(root, user, password):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.disable(logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


def serve_silent():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "http":
        serve_http(*sys.argv[2:])
    elif mode == "ftp":
        serve_ftp(*sys.argv[2:5])
    elif mode == "silent":
        serve_silent()
    elif mode == "sink":
        serve_sink()
    else:
        sys.exit(f"unknown mode {mode}")
