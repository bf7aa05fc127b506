"""What the stand-in services receive and answer."""

import json
from dataclasses import dataclass, field
from email.message import Message
from pathlib import Path
from urllib.parse import parse_qsl


@dataclass
class Request:
    method: str
    scheme: str
    host: str
    path: str
    headers: Message
    body: bytes

    def json(self):
        return json.loads(self.body)

    def form(self):
        return parse_qsl(self.body.decode())


@dataclass
class Answer:
    status: int = 200
    body: bytes | Path = b""
    headers: dict = field(default_factory=dict)
    cut_off: bool = False  # promise more body than is sent
    hang_up: bool = False  # close the connection without a word
    stall: bool = False  # promise more body than is sent, and wait for the client to leave
    pause: float = 0  # seconds between the head and the body
    unframed: bool = False  # no Content-Length: the body ends when the connection closes


def json_answer(value, status=200):
    return Answer(status, json.dumps(value).encode(), {"Content-Type": "application/json"})


def envelope(data=None, success=True, message=""):
    return json_answer({"success": success, "message": message, "data": data})


def redirect(location, status=302):
    return Answer(status, headers={"Location": location})
