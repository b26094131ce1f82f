"""The check every tour makes: stop with the end of the app's log and what went wrong."""
import sys


def expect(cond, what, log="", tail=4000):
    if not cond:
        print(log[-tail:])
        print("FAILED:", what)
        sys.exit(1)
