#pragma once

#include "core/app/iso_date_time.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace corvane::core {

class Clock;

// How one application is deployed on a server: where its repository is, how it is built,
// what the build leaves and where that goes, and whether PM2 restarts it afterwards.
class ScriptTemplateModel
{
public:
    std::optional<QString> id;
    QString name;
    QString githubUrl;
    // A secret: kept out of the local file and in the secure store instead.
    std::optional<QString> githubToken;
    QString branch = QStringLiteral("main");
    QString serverType;
    QString buildCommand;
    QString buildOutputPath;
    QString outputFileName;
    QString deployPath;
    bool usePm2 = false;
    std::optional<QString> pm2ProcessId;
    std::optional<QString> pm2AppName;
    IsoDateTime createdAt;

    nlohmann::ordered_json toJson() const;
    // Absent and null keys take their defaults; a creation time that is missing or does not
    // parse becomes the clock's now. Fails on a value of the wrong type.
    static ScriptTemplateModel fromJson(const nlohmann::ordered_json &json, const Clock &clock);
    static ScriptTemplateModel fromJson(const nlohmann::ordered_json &json);

    // The token git is handed for the clone: the one given, when it is not blank and the URL
    // is an "https://" one; empty otherwise, so that it never goes out in clear text.
    QString cloneToken() const;

    friend bool operator==(const ScriptTemplateModel &, const ScriptTemplateModel &) = default;
};

} // namespace corvane::core
