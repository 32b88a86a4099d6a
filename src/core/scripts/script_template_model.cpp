/*
 * Converts a deployment template to and from ordered JSON, and picks the token a clone may use.
 * toJson writes every field and passes the optional ones through jsonfields::nullable. fromJson
 * reads each key through a jsonfields::Reader and gives absent keys their defaults. It takes the
 * fallback creation time from the Clock it is given; the one-argument overload supplies a
 * SystemClock.
 */
#include "core/scripts/script_template_model.h"

#include "core/app/json_fields.h"
#include "core/app/system_clock.h"

#include <nlohmann/json.hpp>

namespace corvane::core {

using json = nlohmann::ordered_json;

json ScriptTemplateModel::toJson() const
{
    return json{
        {"id", jsonfields::nullable(id)},
        {"name", name.toStdString()},
        {"githubUrl", githubUrl.toStdString()},
        {"githubToken", jsonfields::nullable(githubToken)},
        {"branch", branch.toStdString()},
        {"serverType", serverType.toStdString()},
        {"buildCommand", buildCommand.toStdString()},
        {"buildOutputPath", buildOutputPath.toStdString()},
        {"outputFileName", outputFileName.toStdString()},
        {"deployPath", deployPath.toStdString()},
        {"usePm2", usePm2},
        {"pm2ProcessId", jsonfields::nullable(pm2ProcessId)},
        {"pm2AppName", jsonfields::nullable(pm2AppName)},
        {"createdAt", createdAt.toString().toStdString()},
    };
}

ScriptTemplateModel ScriptTemplateModel::fromJson(const json &object, const Clock &clock)
{
    const jsonfields::Reader in(object, QStringLiteral("script template"));
    ScriptTemplateModel script;
    script.id = in.optionalString("id");
    script.name = in.optionalString("name").value_or(QString());
    script.githubUrl = in.optionalString("githubUrl").value_or(QString());
    script.githubToken = in.optionalString("githubToken");
    // A missing branch becomes "main", the same value the member starts with.
    script.branch = in.optionalString("branch").value_or(QStringLiteral("main"));
    script.serverType = in.optionalString("serverType").value_or(QString());
    script.buildCommand = in.optionalString("buildCommand").value_or(QString());
    script.buildOutputPath = in.optionalString("buildOutputPath").value_or(QString());
    script.outputFileName = in.optionalString("outputFileName").value_or(QString());
    script.deployPath = in.optionalString("deployPath").value_or(QString());
    script.usePm2 = in.optionalBool("usePm2").value_or(false);
    script.pm2ProcessId = in.optionalString("pm2ProcessId");
    script.pm2AppName = in.optionalString("pm2AppName");
    // Lenient on purpose: a template whose date is unreadable is still worth deploying.
    std::optional<IsoDateTime> created;
    // Only this read is guarded. A wrong type under any other key still throws out of fromJson.
    try {
        created = in.optionalDateTime("createdAt");
    } catch (const std::exception &) {
    }
    script.createdAt = created.value_or(IsoDateTime::now(clock));
    return script;
}

ScriptTemplateModel ScriptTemplateModel::fromJson(const json &object)
{
    const SystemClock clock;
    return fromJson(object, clock);
}

QString ScriptTemplateModel::cloneToken() const
{
    if (!githubToken || githubToken->trimmed().isEmpty()
        || !githubUrl.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return {};
    return *githubToken;
}

} // namespace corvane::core
