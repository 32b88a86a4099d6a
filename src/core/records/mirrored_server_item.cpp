#include "core/records/mirrored_server_item.h"

#include "core/records/server_model.h"
#include "core/sync/user_data.h"

#include <nlohmann/json.hpp>

namespace corvane::core {

nlohmann::ordered_json mirroredServerItem(const ServerModel &server)
{
    nlohmann::ordered_json data = server.toJson();
    if (server.privateKeyPath) {
        data.erase(ServerModel::keyPathField);
        data.erase(ServerModel::certificatePathField);
        // Without its key file the passphrase opens nothing elsewhere; it is a secret all the
        // same.
        if (!server.privateKey)
            data["privateKeyPassphrase"] = nullptr;
    }
    return userdata::item(userdata::serverType, userdata::serversName, std::move(data), server.id);
}

} // namespace corvane::core
