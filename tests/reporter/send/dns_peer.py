#!/usr/bin/python3
"""dnsmasq on a free port of 127.0.0.1 answering the MX records given as arguments.

Usage: dns_peer.py DOMAIN,EXCHANGER[,PREFERENCE] ...

Knows nothing else (no upstream servers, no hosts file). Prints its port once dnsmasq
answers, and ends dnsmasq when it is terminated itself.
"""
import signal
import socket
import subprocess
import sys
import time


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def answers(port):
    query = b"\x12\x34\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00\x05probe\x00\x00\x0f\x00\x01"
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as client:
        client.settimeout(0.2)
        try:
            client.sendto(query, ("127.0.0.1", port))
            return len(client.recvfrom(512)[0]) > 0
        except OSError:
            return False


def main():
    port = free_udp_port()
    command = ["dnsmasq", "--keep-in-foreground", "--no-resolv", "--no-hosts",
               "--conf-file=/dev/null", "--bind-interfaces",
               "--listen-address=127.0.0.1", f"--port={port}", "--pid-file=", "--user=root"]
    command += [f"--mx-host={record}" for record in sys.argv[1:]]
    server = subprocess.Popen(command)
    # The main thread's wait below returns once dnsmasq has ended.
    signal.signal(signal.SIGTERM, lambda *_: server.terminate())
    for _ in range(200):
        if server.poll() is not None:
            sys.exit(1)
        if answers(port):
            break
        time.sleep(0.05)
    print(port, flush=True)
    server.wait()


if __name__ == "__main__":
    main()
