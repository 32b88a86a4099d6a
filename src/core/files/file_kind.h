#pragma once

#include <QString>

namespace corvane::core {

// What a file looks like it holds, told from the text after the last "." of its name.
enum class FileKind {
    document,
    image,
    audio,
    video,
    archive,
    sourceCode,
    structuredData,
    configuration,
    generic,
};

// Only the last extension counts (archive.tar.gz is a gz file, which has no kind of its own);
// a name without "." is looked up whole, so a file called "txt" is a document.
FileKind fileKindOf(const QString &name);

} // namespace corvane::core
