"""The shapes of the records that the console takes.

A shape is a pattern for a string, a one-element list for an array, a (key, value) pair for a map, or a dictionary for
a record. A record's members must come in its order; those whose key ends in "?" may be missing.
"""

import re

ID = {"$oid": "[0-9a-f]{24}"}
BASE64 = "([A-Za-z0-9+/]{4})*([A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?"
HASHES = (r"/.*|boot_aggregate|\[\w+\]", "[0-9a-f]{64}")
HOST = "[A-Za-z0-9.-]+"

IMAGE = {"_id": ID, "organization": ID, "name": r"[\w .-]+"}
VERSION = {
    "_id": ID,
    "image": ID,
    "version": ".+",
    "ima_approval_list": {"hashes": HASHES},
    "kalvo_approval_list": {"vdso?": {"vdso_type": "Bytes", "bytes": BASE64}, "hashes": HASHES},
}
SERVER = {"_id": ID, "organization": ID, "name": HOST, "hostname?": HOST, "ipv4?": "[0-9.]+", "ipv6?": "[0-9a-f:.]+"}
ALERT = {"email": [{"address": ".*@.+", "name?": ".+"}]}
DEPLOYMENT = {
    "_id": ID,
    "image_version": ID,
    "ca_certificate": BASE64,
    "appraisers": ["IMA|Kalvo|Test"],
    "ima_data?": {"approval_list": {"hashes": HASHES}},
    "kalvo_data?": {"verification_key": {"key_type": "RSA", "public_key": BASE64}, "approval_list": {"hashes": HASHES}},
}


def fits(value, shape):
    match shape, value:
        case str(), str():
            return re.fullmatch(shape, value) is not None
        case list(), list():
            return all(fits(item, shape[0]) for item in value)
        case tuple(), dict():
            return all(fits(key, shape[0]) and fits(item, shape[1]) for key, item in value.items())
        case dict(), dict():
            due = {key.rstrip("?"): part for key, part in shape.items() if key[-1] != "?" or key[:-1] in value}
            return list(value) == list(due) and all(fits(value[key], due[key]) for key in due)
    return False
