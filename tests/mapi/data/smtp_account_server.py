#!/usr/bin/python3
# Copyright the Quillsnap authors. Licence: same as the rest of the repository.
# A test SMTP submission server on 127.0.0.1 for the provider's own SMTP route:
# STARTTLS or TLS from the first byte with the given certificate, AUTH PLAIN
# and LOGIN against one user and password, and faults on request (a refused
# recipient, a size limit, a connection closed in the middle of DATA).
# Stores every accepted message as N.eml (the bytes as received) with its
# envelope sender and recipients in N.env, in FOLDER, and writes the port it
# listens on to FOLDER/port. Ends on SIGTERM, or by itself after --lifetime s.
import argparse
import os
import warnings
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult


class Saver:
    def __init__(self, folder, refuse):
        self.folder = folder
        self.refuse = refuse
        self.count = 0
        self.lock = threading.Lock()

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address == self.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            base = os.path.join(self.folder, str(self.count))
        with open(base + ".env", "w", encoding="utf-8") as f:
            f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos))
        with open(base + ".part", "wb") as f:
            f.write(envelope.original_content)
        os.rename(base + ".part", base + ".eml")
        return "250 2.0.0 Ok: queued"


class ClosingSMTP(SMTP):
    """Closes the connection after the first lines of the message."""

    async def smtp_DATA(self, arg):
        await self.push("354 End data with <CR><LF>.<CR><LF>")
        for _ in range(5):
            await self._reader.readline()
        self.transport.close()


class Server(Controller):
    def __init__(self, handler, closing, **kwargs):
        self.closing = closing
        super().__init__(handler, **kwargs)

    def factory(self):
        kind = ClosingSMTP if self.closing else SMTP
        return kind(self.handler, **self.SMTP_kwargs)

    def _trigger_server(self):
        # The controller's own readiness probe would need to speak TLS; a
        # plain connection that is closed at once is enough.
        with socket.create_connection((self.hostname, self.port), timeout=5):
            pass


def main():
    warnings.simplefilter("ignore", DeprecationWarning)
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("--security", choices=["starttls", "tls", "none"], default="starttls")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="")
    p.add_argument("--password", default="")
    p.add_argument("--refuse", default="")
    p.add_argument("--size-limit", type=int, default=33554432)
    p.add_argument("--close-in-data", action="store_true")
    p.add_argument("--lifetime", type=float, default=120.0)
    a = p.parse_args()

    context = None
    if a.security != "none":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(a.cert, a.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login.decode() == a.user and auth_data.password.decode() == a.password)
        return AuthResult(success=ok, handled=False)

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    kwargs = dict(hostname="127.0.0.1", port=port, data_size_limit=a.size_limit,
                  ident="Quillsnap test server")
    if a.user:
        kwargs.update(authenticator=authenticate, auth_required=True,
                      # (the server counts only STARTTLS as TLS; with TLS from the
                      # first byte the whole connection is encrypted anyway)
                      auth_require_tls=a.security == "starttls")
    if a.security == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)
    elif a.security == "tls":
        kwargs.update(ssl_context=context)
    controller = Server(Saver(a.folder, a.refuse), a.close_in_data, **kwargs)
    controller.start()
    with open(os.path.join(a.folder, "port.part"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(a.folder, "port.part"), os.path.join(a.folder, "port"))
    done = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: done.set())
    done.wait(a.lifetime)
    controller.stop()


if __name__ == "__main__":
    main()
