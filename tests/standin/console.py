"""A Mirkel Console with one organization, which keeps its records in memory."""

import re
import secrets

from . import shapes
from .messages import Answer, envelope

ORG = "0123456789abcdef01234567"


def oid(digits):
    return {"$oid": digits}


class BadShape(Exception):
    pass


def checked_body(request, shape):
    if request.headers["Content-Type"] != "application/json" or not shapes.fits(record := request.json(), shape):
        raise BadShape
    return record


class Collection(dict):
    """Records of one kind by their identifier, which the console assigns."""

    def __init__(self, shape):
        super().__init__()
        self.shape = shape
        self.parents = {}

    def under(self, parent):
        return [record for key, record in self.items() if self.parents[key] == parent]

    def serve_all(self, request, parent):
        if request.method == "GET":
            return self.under(parent)
        key = secrets.token_hex(12)
        self[key] = checked_body(request, self.shape) | {"_id": oid(key)}
        self.parents[key] = parent
        return oid(key)

    def serve_one(self, request, key):
        return self.get(key) if request.method == "GET" else self.pop(key, None) is not None


class Console:
    def __init__(self, token):
        self.token = token
        admin = {"name": "admin", "organization_permissions": 2047, "image_permissions": 127, "server_permissions": 31}
        self.organization = {
            "_id": oid(ORG),
            "owner": "user|1",
            "name": "Acme",
            "roles": {"admin": admin},
            "members": {"user|1": "admin"},
        }
        self.images = Collection(shapes.IMAGE)
        self.versions = Collection(shapes.VERSION)
        self.servers = Collection(shapes.SERVER)
        self.deployments = Collection(shapes.DEPLOYMENT)
        self.routes = {
            "GET /org": lambda _: [[oid(ORG), self.organization["name"]]],
            "GET /org/{id}": lambda _, key: self.organization if key == ORG else None,
            "(?:GET|POST) /org/{id}/image": self.images.serve_all,
            "(?:GET|DELETE) /image/{id}": self.images.serve_one,
            "(?:GET|POST) /image/{id}/version": self.versions.serve_all,
            "(?:GET|DELETE) /image-version/{id}": self.versions.serve_one,
            "(?:GET|POST) /org/{id}/server": self.servers.serve_all,
            "GET /server/{id}": self.get_server,
            "DELETE /server/{id}": self.servers.serve_one,
            "GET /server/{id}/alert": lambda _, server: self.alerts(server),
            "POST /server/{id}/alert": self.add_alert,
            "DELETE /server/{id}/alert": lambda _, server: self.alerts(server).clear(),
            r"DELETE /server/{id}/alert/(\d+)": lambda _, server, index: self.alerts(server).pop(int(index)),
            "(?:GET|POST) /server/{id}/deployment": self.deployments.serve_all,
            "(?:GET|DELETE) /server/{id}/deployment/{id}": lambda request, _, key: self.deployments.serve_one(
                request, key
            ),
        }

    def answer(self, request):
        if request.headers["Authorization"] != f"Bearer {self.token}":
            return Answer(401, b"bad token")
        for route, serve in self.routes.items():
            pattern = route.replace(" /", " /cli/").replace("{id}", "([0-9a-f]{24})")
            if match := re.fullmatch(pattern, f"{request.method} {request.path}"):
                try:
                    return envelope(serve(request, *match.groups()))
                except BadShape:
                    return Answer(422, b"not the shape of that record")
                except LookupError:
                    return envelope(success=False, message="no such record")
        return Answer(404, b"no such endpoint")

    def get_server(self, _, key):
        deployments = self.deployments.under(key)
        return self.servers[key] | {"deployment": deployments[-1]} if deployments else self.servers.get(key)

    def alerts(self, server):
        return self.servers[server].setdefault("alerts", [])

    def add_alert(self, request, server):
        self.alerts(server).append(checked_body(request, shapes.ALERT))
        return self.get_server(request, server)
