#!/usr/bin/python3
# Copyright the Quillsnap authors. Licence: same as the rest of the repository.
# Parses one message file with Python's email package and prints what a
# mail program would show, as JSON: header names, decoded subject and
# addresses, the text body and every attachment's name, type and bytes.
import base64
import email
import email.policy
import json
import sys


def addresses(message, name):
    # Parsed as an address list whatever the header (the default policy
    # knows Disposition-Notification-To only as unstructured text).
    for key, raw in message.raw_items():
        if key.lower() == name.lower():
            unfolded = raw.replace("\r\n", "").replace("\n", "")
            header = email.policy.default.header_factory("To", unfolded)
            return [[a.display_name, a.addr_spec] for a in header.addresses]
    return None


def main():
    with open(sys.argv[1], "rb") as f:
        message = email.message_from_binary_file(f, policy=email.policy.default)
    body = message.get_body(preferencelist=("plain",))
    result = {
        "header_names": [name for name in message.keys()],
        "subject": str(message["Subject"]) if message["Subject"] is not None else None,
        "date": message["Date"].datetime.isoformat() if message["Date"] is not None else None,
        "message_id": message["Message-ID"],
        "mime_version": message["MIME-Version"],
        "content_type": message.get_content_type(),
        "from": addresses(message, "From"),
        "to": addresses(message, "To"),
        "cc": addresses(message, "Cc"),
        "notification": addresses(message, "Disposition-Notification-To"),
        "body": body.get_content() if body is not None else None,
        "attachments": [
            {
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "data": base64.b64encode(part.get_payload(decode=True)).decode("ascii"),
            }
            for part in message.iter_attachments()
        ],
        "defects": [str(d) for d in message.defects],
    }
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
