/*
 * Holds the fixed table of application kinds the template form offers, and looks one up by key.
 * The table is built once, on the first call to all, and lives until the program ends, so pointers
 * returned by find stay valid. Each entry gives key, label, build command, output path and output
 * file, in that order.
 */
#include "core/scripts/script_server_type.h"

#include <algorithm>

namespace corvane::core {

const QList<ScriptServerType> &ScriptServerType::all()
{
    // Function-local static, so its one-time initialisation is thread-safe. PHP's entry has a null
    // QString as output path, so readers of outputPath must accept an empty value.
    static const QList<ScriptServerType> types{
        {QStringLiteral("nodejs"),
         QStringLiteral("Node.js"),
         QStringLiteral("npm install && npm run build"),
         QStringLiteral("dist"),
         QStringLiteral("bundle.js")},
        {QStringLiteral("springboot"),
         QStringLiteral("Spring Boot"),
         QStringLiteral("mvn clean package -DskipTests"),
         QStringLiteral("target/*.jar"),
         QStringLiteral("app.jar")},
        {QStringLiteral("python"),
         QStringLiteral("Python"),
         QStringLiteral("pip install -r requirements.txt"),
         QStringLiteral("dist"),
         QStringLiteral("app.py")},
        {QStringLiteral("go"),
         QStringLiteral("Go"),
         QStringLiteral("go build -o app ."),
         QStringLiteral("app"),
         QStringLiteral("app")},
        {QStringLiteral("dotnet"),
         QStringLiteral(".NET Core"),
         QStringLiteral("dotnet publish -c Release"),
         QStringLiteral("bin/Release/net8.0/publish"),
         QStringLiteral("app.dll")},
        {QStringLiteral("php"),
         QStringLiteral("PHP"),
         QStringLiteral("composer install --no-dev"),
         QString(),
         QStringLiteral("index.php")},
        {QStringLiteral("react"),
         QStringLiteral("React"),
         QStringLiteral("npm install && npm run build"),
         QStringLiteral("build"),
         QStringLiteral("index.html")},
        {QStringLiteral("flutter"),
         QStringLiteral("Flutter Web"),
         QStringLiteral("flutter build web --release"),
         QStringLiteral("build/web"),
         QStringLiteral("index.html")},
        {QStringLiteral("angular"),
         QStringLiteral("Angular"),
         QStringLiteral("ng build --prod"),
         QStringLiteral("dist"),
         QStringLiteral("index.html")},
        {QStringLiteral("vue"),
         QStringLiteral("Vue.js"),
         QStringLiteral("npm install && npm run build"),
         QStringLiteral("dist"),
         QStringLiteral("index.html")},
    };
    return types;
}

const ScriptServerType *ScriptServerType::find(const QString &key)
{
    const auto &types = all();
    // The search is a linear, exact, case-sensitive match. For example, "nodejs" finds the Node.js
    // entry, while "NodeJS" or "" give nullptr.
    const auto it = std::find_if(
        types.begin(), types.end(), [&](const ScriptServerType &type) { return type.key == key; });
    return it == types.end() ? nullptr : &*it;
}

} // namespace corvane::core
