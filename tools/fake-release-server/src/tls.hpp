#pragma once
// A throw-away certificate authority and a server certificate for 127.0.0.1 and localhost.

#include <string>

namespace fake_release {

struct TlsIdentity {
    std::string ca_pem;
    std::string server_cert_pem;
    std::string server_key_pem;
};

// Fresh keys each call; the CA is trusted only by whoever is handed `ca_pem`.
TlsIdentity make_tls_identity();

}  // namespace fake_release
