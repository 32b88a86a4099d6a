/*
 * Maps the lower-cased text after a name's last "." to a FileKind through a fixed table, with
 * generic for anything not listed.
 */
#include "core/files/file_kind.h"

#include <QHash>

namespace corvane::core {

FileKind fileKindOf(const QString &name)
{
    // Built once, on the first call; C++ runs the initialisation of a function-local static only
    // once.
    static const QHash<QString, FileKind> kinds{
        {QStringLiteral("txt"), FileKind::document},
        {QStringLiteral("pdf"), FileKind::document},
        {QStringLiteral("jpg"), FileKind::image},
        {QStringLiteral("jpeg"), FileKind::image},
        {QStringLiteral("png"), FileKind::image},
        {QStringLiteral("gif"), FileKind::image},
        {QStringLiteral("mp3"), FileKind::audio},
        {QStringLiteral("wav"), FileKind::audio},
        {QStringLiteral("mp4"), FileKind::video},
        {QStringLiteral("avi"), FileKind::video},
        {QStringLiteral("zip"), FileKind::archive},
        {QStringLiteral("rar"), FileKind::archive},
        {QStringLiteral("tar"), FileKind::archive},
        {QStringLiteral("dart"), FileKind::sourceCode},
        {QStringLiteral("js"), FileKind::sourceCode},
        {QStringLiteral("py"), FileKind::sourceCode},
        {QStringLiteral("java"), FileKind::sourceCode},
        {QStringLiteral("json"), FileKind::structuredData},
        {QStringLiteral("xml"), FileKind::structuredData},
        {QStringLiteral("yaml"), FileKind::configuration},
        {QStringLiteral("yml"), FileKind::configuration},
    };
    // With no ".", lastIndexOf gives -1 and the whole name is looked up. "Photo.JPG" gives "jpg",
    // an image; "notes." gives an empty extension and so generic.
    const QString extension = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    return kinds.value(extension, FileKind::generic);
}

} // namespace corvane::core
