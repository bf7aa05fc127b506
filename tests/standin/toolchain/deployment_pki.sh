#!/bin/sh
# Stands in for the toolchain's script: deployment_pki.sh -o DIRECTORY -s SERVER -d DEPLOYMENT
set -eu
[ "$#" = 6 ] && [ "$1 $3 $5" = "-o -s -d" ] && [ -f ./deployment_pki.sh ]
cd "$2"

# Elliptic curves wherever the format allows them: an emulated machine takes seconds to find an RSA key.
issue() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 365 "$@"
}

issue -subj "/CN=$6" -keyout ca.key -outform DER -out ca.der
issue -subj "/CN=$4" -keyout trovan.rsa -out trovan.pem -CA ca.der -CAkey ca.key -addext basicConstraints=CA:FALSE

openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -pkeyopt rsa_keygen_primes:3 -out kalvo.pem
openssl rsa -in kalvo.pem -traditional -outform DER -out kalvo_private_key_pkcs1.der
openssl rsa -in kalvo.pem -pubout -out kalvo_public_key.pem
