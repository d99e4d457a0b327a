#!/usr/bin/env python3
"""Prints, as UTF-8, the text of a mail's first text/plain part as Python's
email package decodes it: transfer encoding undone, charset applied.
Usage: decode_text_part.py FILE"""
import email
import email.policy
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
for part in message.walk():
    if part.get_content_type() == "text/plain":
        sys.stdout.buffer.write(part.get_content().encode("utf-8"))
        sys.exit(0)
sys.exit("no text/plain part")
