/*
 * Colours one block of SQL at a time. The whole line first gets the base colour. Each match of one
 * combined pattern is then recoloured according to which of its four groups captured.
 */
#include "ui/database/sql_highlighter.h"

#include <QRegularExpression>

namespace corvane::ui {

SqlHighlighter::SqlHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{}

void SqlHighlighter::highlightBlock(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(
            "\\b(SELECT|FROM|WHERE|INSERT|INTO|VALUES|UPDATE|SET|DELETE|CREATE|TABLE|"
            "JOIN|ON|AND|OR|LIMIT|ORDER|BY|AS)\\b|('.*?')|(\\b\\d+\\b)|([a-zA-Z_]\\w*\\()"),
        QRegularExpression::CaseInsensitiveOption);
    static const QColor colours[] = {keywordColor, stringColor, numberColor, functionColor};
    setFormat(0, int(text.size()), baseColor);
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // The group that captured picks the colour. A quoted string is consumed as one match, so
        // in "'FROM x'" the word FROM keeps the string colour.
        for (int group = 1; group <= 4; ++group) {
            if (match.capturedStart(group) >= 0) {
                setFormat(
                    int(match.capturedStart()), int(match.capturedLength()), colours[group - 1]);
                break;
            }
        }
    }
}

} // namespace corvane::ui
