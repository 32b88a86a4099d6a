#pragma once

#include <nlohmann/json_fwd.hpp>

namespace corvane::core {

class ServerModel;

// The item a server record is mirrored to the user's account in: the record's JSON with its
// secret fields as they are; what goes out must hold scrambled secrets there, never the local
// store's markers. A key left in its file stays on this computer: neither its path nor its
// passphrase travels.
nlohmann::ordered_json mirroredServerItem(const ServerModel &server);

} // namespace corvane::core
