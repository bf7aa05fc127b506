"""An authorization service with the device grant, whose one user confirms at once."""

import secrets

from .messages import Answer, json_answer

USER = {"sub": "user|1", "nickname": "zoë", "name": "Zoë Example", "email": "zoe@example.com"}


def refusal(error):
    return json_answer({"error": error}, 400)


class Authorization:
    def __init__(self):
        self.token = secrets.token_hex(16)
        self.device_code = secrets.token_hex(8) + "+&= /"  # must survive form encoding

    def answer(self, request):
        if request.path == "/userinfo":
            signed_in = request.headers["Authorization"] == f"Bearer {self.token}"
            return json_answer(USER) if signed_in else Answer(401, b"Unauthorized")

        form = dict(request.form())
        if request.headers["Content-Type"] != "application/x-www-form-urlencoded" or len(form["client_id"]) != 32:
            return refusal("invalid_client")
        if request.path == "/oauth/device/code":
            return json_answer(
                {
                    "device_code": self.device_code,
                    "user_code": "ABCD-EFGH",
                    "verification_uri": f"https://{request.host}/activate",
                    "expires_in": 600,
                    "interval": 0,
                }
            )
        if request.path == "/oauth/token":
            grant = (form["grant_type"], form["device_code"])
            if grant != ("urn:ietf:params:oauth:grant-type:device_code", self.device_code):
                return refusal("invalid_grant")
            return json_answer({"access_token": self.token, "token_type": "Bearer", "refresh_token": "unused"})
        return Answer(404)
