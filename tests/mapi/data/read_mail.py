#!/usr/bin/python3
# Copyright the Quillsnap authors. Licence: same as the rest of the repository.
# Parses one message file with Python's email package and prints what a
# mail program would show, as JSON: header names, decoded subject and
# addresses, the text body and every attachment's name, type and bytes.
import base64
import email
import email.header
import email.policy
import io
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


def legacy_names(raw_bytes):
    # What an older reader sees: the plain name= and filename= parameters
    # (RFC 2047 encoded words decoded), and whether an RFC 2231 filename*=
    # parameter is there too.
    legacy = email.message_from_binary_file(io.BytesIO(raw_bytes), policy=email.policy.compat32)
    result = []
    for part in legacy.walk():
        if part.get_content_disposition() != "attachment":
            continue
        plain = {"name": None, "filename": None, "rfc2231": False}
        raw_type = part.get_param("name")
        if isinstance(raw_type, str):
            plain["name"] = str(email.header.make_header(email.header.decode_header(raw_type)))
        for key, value in part.get_params(header="content-disposition", unquote=True) or []:
            if key == "filename" and isinstance(value, tuple):
                plain["rfc2231"] = True
            elif key == "filename" and isinstance(value, str):
                plain["filename"] = str(email.header.make_header(email.header.decode_header(value)))
        result.append(plain)
    return result


def main():
    with open(sys.argv[1], "rb") as f:
        raw_bytes = f.read()
    # Read as a file, with line ends made LF as a mail program reads them.
    message = email.message_from_binary_file(io.BytesIO(raw_bytes), policy=email.policy.default)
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
        "legacy_attachment_names": legacy_names(raw_bytes),
        "defects": [str(d) for d in message.defects],
    }
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
