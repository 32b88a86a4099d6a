#include "ui/theme/font_loader.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/icons.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLoggingCategory>

// The fonts are compiled into the static UI library, whose resource object the linker would
// drop without a reference to it.
static void initFontResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace corvane::ui {

namespace {
Q_LOGGING_CATEGORY(lcFonts, "corvane.ui.fonts")

QStringList addFont(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        qCWarning(lcFonts) << "Could not load font" << path;
        return {};
    }
    return QFontDatabase::applicationFontFamilies(id);
}
} // namespace

QStringList FontLoader::load()
{
    initFontResources();
    QStringList families;
    if (!QFontDatabase::hasFamily(AppTheme::headingFamily())) {
        const QDir fonts(QStringLiteral(":/fonts"));
        const auto files = fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        for (const QString &file : files)
            families << addFont(fonts.filePath(file));
    }
    // Desktops often list the icon font as WOFF2 first, and decoding that takes longer than
    // drawing the whole first frame: the TrueType file is registered by path whenever it is there.
    if (QFileInfo::exists(iconFontPath()) || !QFontDatabase::hasFamily(Icons::fontFamily()))
        families << addFont(iconFontPath());
    families.removeDuplicates();
    return families;
}

QString FontLoader::iconFontPath()
{
    return QStringLiteral(
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

} // namespace corvane::ui
