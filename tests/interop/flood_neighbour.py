#!/usr/bin/env python3
"""One source floods an SNTP server while a neighbour asks it, for the
interop tests and for measuring: FLOOD_FROM sends requests to SERVER:123 at
RATE a second (0: as fast as it can) from a process of its own; meanwhile
NEIGHBOUR_FROM asks COUNT times, one request every INTERVAL seconds, each
awaited for up to 1 s. Prints one line:

  neighbour answered N of COUNT, flood sent S at R/s, answered A (kisses K)

Usage: flood_neighbour.py SERVER FLOOD_FROM NEIGHBOUR_FROM RATE COUNT INTERVAL
"""
import multiprocessing
import os
import select
import socket
import struct
import sys
import time

NTP_EPOCH = 2208988800


def request(tag):
    """A version 4 client request whose transmit time ends in `tag`."""
    b = bytearray(48)
    b[0] = (4 << 3) | 3
    t = time.time() + NTP_EPOCH
    b[40:48] = struct.pack(">II", int(t), tag & 0xFFFFFFFF)
    return bytes(b)


def flood(server, source, rate, stop, counts):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((source, 0))
    sock.setblocking(False)
    packet = request(0xF100D)
    sent = answered = kisses = 0
    start = time.monotonic()
    while not stop.is_set():
        # In batches of 50, paced to the rate.
        for _ in range(50):
            try:
                sock.sendto(packet, (server, 123))
                sent += 1
            except BlockingIOError:
                break
        while True:
            try:
                data = sock.recv(512)
            except BlockingIOError:
                break
            answered += 1
            kisses += len(data) >= 48 and data[1] == 0 and data[12:16] == b"RATE"
        if rate > 0:
            ahead = sent / rate - (time.monotonic() - start)
            if ahead > 0:
                time.sleep(ahead)
    counts[:] = [sent, answered, kisses, time.monotonic() - start]


def ask(server, source, count, interval):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind((source, 0))
    answered = 0
    for i in range(count):
        began = time.monotonic()
        sock.sendto(request(i), (server, 123))
        while True:
            left = 1.0 - (time.monotonic() - began)
            if left <= 0 or not select.select([sock], [], [], left)[0]:
                break
            data = sock.recv(512)
            if len(data) >= 48 and data[24:32] == request(i)[40:48] and data[1] != 0:
                answered += 1
                break
        rest = interval - (time.monotonic() - began)
        if rest > 0:
            time.sleep(rest)
    return answered


def main():
    server, flood_from, neighbour_from = sys.argv[1:4]
    rate, count, interval = int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6])
    stop = multiprocessing.Event()
    counts = multiprocessing.Manager().list([0, 0, 0, 1.0])
    flooder = multiprocessing.Process(target=flood, args=(server, flood_from, rate, stop, counts))
    flooder.start()
    time.sleep(0.5)  # the flood is on before the neighbour asks
    answered = ask(server, neighbour_from, count, interval)
    stop.set()
    flooder.join()
    sent, flood_answered, kisses, seconds = counts
    print("neighbour answered %d of %d, flood sent %d at %d/s, answered %d (kisses %d)"
          % (answered, count, sent, sent / seconds, flood_answered, kisses))


if __name__ == "__main__":
    main()
