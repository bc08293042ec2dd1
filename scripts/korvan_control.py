#!/usr/bin/env python3
"""A small client of korvanscan's automation socket.

    korvan_control.py SOCKET REQUEST [REQUEST ...]

Sends each request line, prints each reply line, and exits 1 on the first
reply that starts with ERR. `--wait-ready SECONDS` first waits until the socket
accepts connections and the main form is shown.
"""
import socket
import sys
import time


def connect(path, deadline):
    while True:
        try:
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            s.connect(path)
            return s
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.1)


def request(sock, reader, line):
    sock.sendall((line + "\n").encode("utf-8"))
    reply = reader.readline()
    if not reply:
        raise ConnectionError("korvanscan closed the automation socket")
    return reply.decode("utf-8").rstrip("\n")


def main(argv):
    args = argv[1:]
    wait_ready = None
    if args and args[0] == "--wait-ready":
        wait_ready = float(args[1])
        args = args[2:]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    path, requests = args[0], args[1:]
    deadline = time.monotonic() + (wait_ready or 5.0)
    sock = connect(path, deadline)
    reader = sock.makefile("rb")
    if wait_ready is not None:
        while '"frmMain"' not in request(sock, reader, "forms"):
            # Start-up messages wait for OK like any operator would give it.
            box = request(sock, reader, "msgbox")
            if box.startswith("OK {"):
                print("message box:", box[3:], file=sys.stderr)
                request(sock, reader, "msgok")
            if time.monotonic() > deadline:
                print("korvanscan did not show its main form in time", file=sys.stderr)
                return 1
            time.sleep(0.1)
    for line in requests:
        reply = request(sock, reader, line)
        print(reply)
        if reply.startswith("ERR"):
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
