#!/usr/bin/env python3
"""End to end: a client's `wait` ends on time while the instrument waits.

korvanscan on korvansim, driven through the automation socket as a new user
would try it:

  1. press "波形A" (cmdSelect(5));
  2. hold wave B (cmdSelect(6));
  3. press "波形A" again;
  4. press L1-L2 (cmdSelect(16));
  5. send `wait 300`.

The presses leave a capture pass waiting for a trigger. The `wait` must still
be answered after about 300 ms, and the program must go on answering.

Standard library only. Exit status 0 when every check holds.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from korvan_e2e import Rig, check, exit_status, rig_arguments  # noqa: E402

Wait_Ms = 300
# Far beyond 300 ms on a loaded machine, far below "never".
Reply_Timeout = 20.0


def run(args):
    with Rig(args.korvanscan, args.korvansim, args.scenario) as rig:
        client = rig.client
        client.click("cmdSelect(5)")
        client.click("cmdSelect(6)")
        client.click("cmdSelect(5)")
        client.click("cmdSelect(16)")

        client.sock.settimeout(Reply_Timeout)
        start = time.monotonic()
        reply = client.raw(f"wait {Wait_Ms}")
        elapsed = time.monotonic() - start
        check(reply == "OK", f"wait answered {reply!r}")
        check(elapsed >= Wait_Ms / 1000, f"wait {Wait_Ms} answered after {elapsed * 1000:.0f} ms")
        print(f"wait {Wait_Ms} answered after {elapsed * 1000:.0f} ms "
              f"(capture pass waiting for a trigger: {client.state('WaitingTrig')})")

        check(client.state("Method") == 1, "korvanscan does not answer after the wait")
        check(client.ask("msglog") == [], "the presses showed a message")
        check(rig.app.poll() is None, "korvanscan ended")


if __name__ == "__main__":
    sys.exit(exit_status(run, rig_arguments(__doc__).parse_args()))
