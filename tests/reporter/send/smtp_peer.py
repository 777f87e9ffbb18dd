#!/usr/bin/python3
"""A mail server on 127.0.0.1 for the delivery tests.

Usage: smtp_peer.py MODE FOLDER [CERT KEY] [PORT]

Prints its port on the first line of standard output and serves until it is killed. Each
message it takes is written to FOLDER as message-N.txt: the envelope, the login, whether the
conversation was encrypted, then what Python's e-mail parser reads of the message (headers,
parts, the entries of zip archives with their encryption, the PNG files' sizes and the
width and height of PNG images in the archives). With the environment variable
SMTP_PEER_KEEP_FILES set, every attached file and every entry of an attached zip archive is
also written to the folder FOLDER/message-N.

Modes: plain (no AUTH), auth (AUTH LOGIN without TLS), starttls (STARTTLS offered, AUTH only
after it), implicit (TLS from the start), and the misbehaving servers greeting554 (refuses
at once), reject-rcpt (550 for every recipient), close-in-data (closes the connection after
the DATA command's 354).
"""
import asyncio
import email
import email.policy
import hashlib
import io
import os
import socket
import ssl
import struct
import sys
import threading
import time
import zipfile

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

USER = b"reporter"
PASSWORD = b"s3cret pass"
ZIP_PASSWORD = b"zip-secret"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def describe(data, keep=None):
    """The text that message-N.txt holds; with keep, the folder that takes the files."""
    lines = []
    message = email.message_from_bytes(data, policy=email.policy.compat32)
    for name in ("Date", "From", "Subject", "To", "Message-ID", "MIME-Version"):
        lines.append(f"header {name}: {message.get(name)}")
    lines.append(f"content-type: {message.get_content_type()}")
    for part in message.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        kind = part.get_content_type()
        name = part.get_filename()
        if name is None:
            lines.append(f"text {kind}: {payload.decode('utf-8', 'replace')!r}")
            continue
        lines.append(f"file {kind} {name}: {len(payload)} bytes "
                     f"sha256 {hashlib.sha256(payload).hexdigest()}")
        keep_file(keep, name, payload)
        if name.lower().endswith(".zip"):
            archive = zipfile.ZipFile(io.BytesIO(payload))
            for info in archive.infolist():
                secret = ZIP_PASSWORD if info.flag_bits & 1 else None
                content = archive.read(info, pwd=secret)
                lines.append(f"  entry {info.filename}: {len(content)} bytes "
                             f"sha256 {hashlib.sha256(content).hexdigest()}"
                             + (" encrypted" if secret else ""))
                keep_file(keep, info.filename, content)
                if content.startswith(PNG_SIGNATURE):
                    width, height = struct.unpack(">II", content[16:24])
                    lines.append(f"  png {info.filename}: {width}x{height}")
    return "\n".join(lines) + "\n"


def keep_file(folder, name, content):
    if folder is None:
        return
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, os.path.basename(name)), "wb") as out:
        out.write(content)


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            number = self.count
        login = session.auth_data.login.decode() if isinstance(session.auth_data,
                                                               LoginPassword) else ""
        encrypted = "yes" if server.transport.get_extra_info("ssl_object") else "no"
        stem = os.path.join(self.folder, f"message-{number}")
        keep = stem if os.environ.get("SMTP_PEER_KEEP_FILES") else None
        text = (f"mail_from: {envelope.mail_from}\n"
                f"rcpt: {','.join(envelope.rcpt_tos)}\n"
                f"login: {login}\nencrypted: {encrypted}\n") + \
            describe(envelope.original_content, keep)
        path = stem + ".txt"
        with open(path + ".part", "w") as out:
            out.write(text)
        os.rename(path + ".part", path)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == USER and \
        auth_data.password == PASSWORD
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


async def misbehave(mode, reader, writer):
    if mode == "greeting554":
        writer.write(b"554 no service here\r\n")
        await writer.drain()
        writer.close()
        return
    writer.write(b"220 ready\r\n")
    await writer.drain()
    while line := await reader.readline():
        verb = line[:4].upper()
        if verb == b"DATA":
            writer.write(b"354 go on\r\n")
            await writer.drain()
            if mode == "close-in-data":
                await reader.read(100)
                writer.close()
                return
        elif verb == b"RCPT" and mode == "reject-rcpt":
            writer.write(b"550 5.1.1 mailbox unavailable\r\n")
        else:
            writer.write(b"250 ok\r\n")
        await writer.drain()
    writer.close()


def serve_misbehaving(mode, port):
    async def main():
        server = await asyncio.start_server(lambda r, w: misbehave(mode, r, w), "127.0.0.1", port)
        print(port, flush=True)
        async with server:
            await server.serve_forever()
    asyncio.run(main())


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    cert = key = None
    rest = sys.argv[3:]
    if len(rest) >= 2:
        cert, key, rest = rest[0], rest[1], rest[2:]
    port = int(rest[0]) if rest else free_port()
    if mode in ("greeting554", "reject-rcpt", "close-in-data"):
        serve_misbehaving(mode, port)
        return
    options = {}
    if mode in ("auth", "starttls", "implicit"):
        # An implicit TLS connection is encrypted, but the server only counts STARTTLS.
        options.update(authenticator=authenticator, auth_require_tls=mode == "starttls")
    if cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        if mode == "starttls":
            options["tls_context"] = context
        elif mode == "implicit":
            options["ssl_context"] = context
    controller = Controller(Recorder(folder), hostname="127.0.0.1", port=port,
                            data_size_limit=64 * 1024 * 1024, **options)
    controller.start()
    print(port, flush=True)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
