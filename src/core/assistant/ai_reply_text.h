#pragma once

#include <QString>

namespace corvane::core {

// The text rules for what the assistant shows.
class AiReplyText final
{
public:
    AiReplyText() = delete;

    // Turns the model's markdown into plain text without changing any command in it: fenced
    // and inline code keep their content byte for byte (only the fences and backquotes go),
    // heading and list markers count only at the start of a line, and stars mark emphasis
    // only around words, so "rm -rf /tmp/*", "$((2 * 3))" and cron lines come out as written.
    // Links become their label; surrounding whitespace is removed.
    static QString clean(const QString &reply);

    // Text from outside (the model, an error, what the user typed) made safe to show: control
    // characters other than line feed and tab, and the bidirectional overrides, embeddings and
    // isolates that can make a command read differently from what it is, are removed.
    static QString forDisplay(const QString &text);
};

} // namespace corvane::core
