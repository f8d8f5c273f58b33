"""The driver's --batch behind a non-blocking pipe, as an event-loop program
hands it one: on standard input with a writer that pauses (also in the middle
of a line), or on standard output with a reader that is slower than the
driver. Every answer must arrive, in order, and the run must end with 0.

Usage: nonblocking_pipe.py stdin|stdout CLI [ARG]...
"""

import os
import subprocess
import sys
import tempfile
import threading
import time

REQUEST = b'{"op":"parse","text":"1"}\n'
ANSWER = b'{"bits":"3FFF8000000000000000","text":"1"}\n'


def slow_writer(cli):
    """20 bursts of 500 requests, each burst cut in the middle of a line."""
    read_end, write_end = os.pipe()
    os.set_blocking(read_end, False)
    driver = subprocess.Popen(cli + ["--batch"], stdin=read_end,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(read_end)
    replies = []
    reader = threading.Thread(target=lambda: replies.append(driver.stdout.read()))
    reader.start()
    bursts, per_burst = 20, 500
    data = REQUEST * (bursts * per_burst)
    step = len(data) // bursts + 7
    try:
        for start in range(0, len(data), step):
            os.write(write_end, data[start:start + step])
            time.sleep(0.05)
    except BrokenPipeError:
        pass  # the driver gave up; its status says why
    os.close(write_end)
    reader.join()
    err = driver.stderr.read()
    status = driver.wait()
    return status, replies[0], err, bursts * per_burst


def slow_reader(cli):
    """200,000 answers read in small pieces, with a pause first and between."""
    count = 200_000
    with tempfile.TemporaryFile() as requests:
        requests.write(REQUEST * count)
        requests.seek(0)
        read_end, write_end = os.pipe()
        os.set_blocking(write_end, False)
        driver = subprocess.Popen(cli + ["--batch"], stdin=requests,
                                  stdout=write_end, stderr=subprocess.PIPE)
        os.close(write_end)
        time.sleep(0.3)  # the pipe fills and the driver must wait
        pieces = []
        reads = 0
        while True:
            piece = os.read(read_end, 16384)
            if not piece:
                break
            pieces.append(piece)
            reads += 1
            if reads % 16 == 0:
                time.sleep(0.01)
        os.close(read_end)
        err = driver.stderr.read()
        status = driver.wait()
    return status, b"".join(pieces), err, count


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("stdin", "stdout"):
        print(__doc__, file=sys.stderr)
        return 2
    run = slow_writer if sys.argv[1] == "stdin" else slow_reader
    status, out, err, count = run(sys.argv[2:])
    problems = []
    if status != 0:
        problems.append(f"exit status {status}")
    if err:
        problems.append(f"standard error: {err[:300]!r}")
    if out != ANSWER * count:
        problems.append(f"{out.count(ANSWER)} of {count} answers, {len(out)} bytes")
    if problems:
        print(f"non-blocking {sys.argv[1]}: " + "; ".join(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
