/*
 * Shows one command history entry as a pressable card: a success or failure icon, the command on
 * one elided monospaced line, and smaller lines for server, duration and relative time. A tap
 * emits detailsRequested with the stored record, and a long press emits copyRequested with its
 * command text. The icon is redrawn on theme changes, which are caught in event().
 */
#include "ui/history/command_card.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/spacing.h"
#include "ui/theme/theme_colors.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::ui {

CommandCard::CommandCard(const core::CommandModel &record,
                         const QString &serverName,
                         const QString &relativeTime,
                         QWidget *parent)
    : PressableCard(parent)
    , m_record(record)
    , m_icon(new QLabel(this))
    , m_server(new QLabel(QStringLiteral("Server: ") + serverName, this))
    , m_duration(new QLabel(QStringLiteral("Duration: %1ms").arg(record.durationMs()), this))
    , m_time(new QLabel(relativeTime, this))
{
    setObjectName(QStringLiteral("commandCard"));
    setProperty("card", true);
    setAccessibleName(record.command);
    // Screen readers hear the server line and the relative time joined by a comma.
    setAccessibleDescription(m_server->text() + QStringLiteral(", ") + relativeTime);
    m_icon->setObjectName(QStringLiteral("statusIcon"));
    m_icon->setFixedSize(28, 28);
    m_icon->setAccessibleName(record.isSuccess ? QStringLiteral("Succeeded")
                                               : QStringLiteral("Failed"));
    auto *command = new ElidedLabel(
        QString(record.command).replace(QLatin1Char('\n'), QLatin1Char(' ')), this);
    command->setObjectName(QStringLiteral("commandText"));
    command->setFont(AppTheme::monoFont(13));
    m_server->setObjectName(QStringLiteral("serverLine"));
    // Plain text, so a server name holding markup characters is shown as typed.
    m_server->setTextFormat(Qt::PlainText);
    m_duration->setObjectName(QStringLiteral("durationLine"));
    m_time->setObjectName(QStringLiteral("timeLine"));
    m_time->setProperty("role", QStringLiteral("muted"));
    // The three detail lines share a 12 px font, smaller than the command line.
    for (QLabel *line : {m_server, m_duration, m_time}) {
        QFont font = line->font();
        font.setPixelSize(12);
        line->setFont(font);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(command);
    texts->addWidget(m_server);
    texts->addWidget(m_duration);
    texts->addWidget(m_time);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::m, Spacing::m, Spacing::m, Spacing::m);
    row->setSpacing(Spacing::m);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    // Both lambdas emit from the card's own copy of the record.
    connect(this, &PressableCard::tapped, this, [this] { Q_EMIT detailsRequested(m_record); });
    connect(this, &PressableCard::longPressed, this, [this] {
        Q_EMIT copyRequested(m_record.command);
    });
    refreshIcon();
}

QString CommandCard::serverLine() const
{
    return m_server->text();
}

QString CommandCard::durationLine() const
{
    return m_duration->text();
}

QString CommandCard::timeLine() const
{
    return m_time->text();
}

bool CommandCard::event(QEvent *event)
{
    // The base class result is returned unchanged; refreshing the icon does not affect whether the
    // event counts as handled.
    const bool handled = PressableCard::event(event);
    if (isThemeChange(event))
        refreshIcon();
    return handled;
}

void CommandCard::refreshIcon()
{
    const ThemeColors colors = ThemeColors::of(*this);
    // Both the glyph and its colour follow isSuccess: primary for success, the error colour for
    // failure.
    m_icon->setPixmap(
        Icons::pixmap(m_record.isSuccess ? MaterialIcon::checkCircle : MaterialIcon::error,
                      m_record.isSuccess ? colors.primary : colors.error,
                      24,
                      devicePixelRatioF()));
}

} // namespace corvane::ui
